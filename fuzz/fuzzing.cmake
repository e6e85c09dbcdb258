# Included by the main build: when clang with libFuzzer is installed, builds the fuzz
# targets as a project of their own (the suite itself stays with its own compiler) and
# gives each a short run from its seeds as a test.
find_program(AUREVO_FUZZ_CXX NAMES clang++ clang++-14)
if(NOT AUREVO_FUZZ_CXX)
  message(STATUS "Fuzz targets: no clang++, not built")
  return()
endif()
# clang without its runtime libraries (libFuzzer, sanitizers) or lld cannot link them.
set(_probe ${CMAKE_CURRENT_BINARY_DIR}/fuzz-probe.cpp)
file(WRITE ${_probe} "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }\n")
execute_process(COMMAND ${AUREVO_FUZZ_CXX} -fsanitize=fuzzer,address,undefined -fuse-ld=lld ${_probe} -o ${CMAKE_CURRENT_BINARY_DIR}/fuzz-probe
                RESULT_VARIABLE _probe_result OUTPUT_QUIET ERROR_QUIET)
if(NOT _probe_result EQUAL 0)
  message(STATUS "Fuzz targets: ${AUREVO_FUZZ_CXX} cannot link libFuzzer, not built")
  return()
endif()

include(ExternalProject)
set(AUREVO_FUZZ_BIN ${PROJECT_BINARY_DIR}/fuzz)
# One compile at a time: it runs beside the main build's own jobs.
ExternalProject_Add(fuzz_targets
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/fuzz
  BINARY_DIR ${AUREVO_FUZZ_BIN}
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${AUREVO_FUZZ_CXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
             -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> -j 1
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")

# A short run of each target from its seeds (cut to 4 KiB): 2,000 inputs from a fixed
# random seed (shortrun.cmake).
include(${PROJECT_SOURCE_DIR}/fuzz/targets.cmake)
foreach(name ${AUREVO_FUZZ_TARGETS})
  add_test(NAME fuzz_${name}
           COMMAND ${CMAKE_COMMAND} -DFUZZER=${AUREVO_FUZZ_BIN}/fuzz_${name}
                   -DSEEDS=${PROJECT_SOURCE_DIR}/fuzz/corpus/${name} -DWORK=${AUREVO_FUZZ_BIN}/runs/${name}
                   -P ${PROJECT_SOURCE_DIR}/fuzz/shortrun.cmake)
  set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endforeach()
