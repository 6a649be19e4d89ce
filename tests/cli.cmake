find_package(ZLIB REQUIRED)
# tavrolin-cli: its name rules and commands in-process, and the built tool as a subprocess.
tavrolin_add_test(cli_tests
  SOURCES
    cli/card_import_test.cpp
    cli/cards_test.cpp
    cli/catalogue_json_test.cpp
    cli/commands_test.cpp
    cli/damaged_full_names_test.cpp
    cli/documentation_test.cpp
    cli/end_to_end_test.cpp
    cli/export_restore_test.cpp
    cli/host_home_test.cpp
    cli/import_copy_test.cpp
    cli/import_plan_test.cpp
    cli/import_test.cpp
    support/exif_blocks.cpp
    cli/file_contents_test.cpp
    cli/file_list_test.cpp
    cli/full_names_test.cpp
    cli/list_paging_test.cpp
    cli/message_log_test.cpp
    cli/names_test.cpp
    cli/output_format_test.cpp
    cli/progress_test.cpp
    cli/store_failures_test.cpp
    cli/picture_card_test.cpp
    pictures/picture_files.cpp
  LIBS tavrolin_cli_commands ZLIB::ZLIB)
add_dependencies(cli_tests tavrolin-cli)
target_compile_definitions(cli_tests PRIVATE TAVROLIN_PICTURE_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/pictures/fixtures"
                                           TAVROLIN_CLI_PATH="$<TARGET_FILE:tavrolin-cli>"
                                           TAVROLIN_DECODER_MODULE_PATH="$<TARGET_FILE:tavrolin_picture_decoders>"
                                           TAVROLIN_VERSION="${PROJECT_VERSION}"
                                           TAVROLIN_CLI_COMPLETION="${PROJECT_SOURCE_DIR}/cli/completion/tavrolin-cli.bash"
                                           TAVROLIN_CLI_MAN_PAGE="${PROJECT_SOURCE_DIR}/docs/man/tavrolin-cli.1"
                                           TAVROLIN_PICTURE_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/pictures/fixtures")

# An operator new that fails large requests, preloaded into the built tool to show that running
# out of memory ends with the store's message instead of an abort.
add_library(tavrolin_failing_new SHARED cli/failing_new.cpp)
add_dependencies(cli_tests tavrolin_failing_new)
target_compile_definitions(cli_tests PRIVATE TAVROLIN_FAILING_NEW_PATH="$<TARGET_FILE:tavrolin_failing_new>")
