# One short fuzz run as a test: cmake -DFUZZER=<binary> -DSEEDS=<folder> -DWORK=<folder>
# -P shortrun.cmake. Starts from the seeds alone every time, so a run does the same
# work on every machine; what it adds goes to WORK, never into the seeds.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
execute_process(COMMAND ${FUZZER} -runs=2000 -seed=1 -max_len=4096 -timeout=20 -artifact_prefix=${WORK}/
                        ${WORK}/corpus ${SEEDS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a fault (exit ${result}); the input is in ${WORK}")
endif()
