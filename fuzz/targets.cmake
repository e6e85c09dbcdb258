# The fuzz targets, one source each in this folder and one seed folder each in corpus/.
set(AUREVO_FUZZ_TARGETS messaging mime imapstructure html dates recipients addresses profile)
