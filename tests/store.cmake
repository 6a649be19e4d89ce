find_package(SQLite3 REQUIRED)
tavrolin_add_test(store_tests
  SOURCES
    store/store_fixture.cpp
    store/nametable_test.cpp
    store/open_test.cpp
    store/lookup_test.cpp
    store/add_test.cpp
    store/catalogue_test.cpp
    store/delete_test.cpp
    store/delete_many_test.cpp
    store/resequence_test.cpp
    store/crash_test.cpp
    store/planted_files_test.cpp
    store/lock_holder_test.cpp
    store/table_file_test.cpp
    store/mapped_search_test.cpp
    store/batch_lookup_test.cpp
    store/companion_test.cpp
    store/page_checksum_test.cpp
    store/companion_vfs_test.cpp
    store/full_catalogue_test.cpp
    store/composed_names_test.cpp
    store/full_catalogue_sweep_test.cpp
    store/pictures_test.cpp
    store/lookalike_file_test.cpp
    store/thumbnails_test.cpp
  LIBS tavrolin_store tavrolin_lookalike_index SQLite::SQLite3)
