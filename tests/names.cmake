# File names as the catalogue keeps them: the case fold (checked against ICU's for every code
# point), the 8.3 rule beside the Add Files dialog's record, full names and their keys; and the
# fingerprints of files, one at a time and on the pool.
find_package(ICU REQUIRED COMPONENTS uc)
tavrolin_add_test(names_tests
  SOURCES
    names/case_fold_test.cpp
    names/catalogue_name_test.cpp
    names/fingerprint_test.cpp
  LIBS tavrolin_names tavrolin_shell ICU::uc)
target_link_libraries(names_tests PRIVATE PkgConfig::XXHASH)
