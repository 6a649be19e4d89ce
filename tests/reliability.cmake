# Reliability: I/O-error and memory sweeps, crash consistency with a disk that loses power,
# damaged files, tavrolin-cli killed mid-work, and two programs on one catalogue.

# The disk that loses power belongs to the shared test support.
target_sources(tavrolin_test_support PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/crash_files.cpp)

tavrolin_add_test(reliability_tests
  SOURCES
    reliability/catalogue_check.cpp
    reliability/scenarios.cpp
    reliability/io_sweep_test.cpp
    reliability/crash_sweep_test.cpp
    reliability/damaged_files_test.cpp
    reliability/kill_cli_test.cpp
    reliability/child_process.cpp
    reliability/two_tools_test.cpp
  LIBS tavrolin_shell tavrolin_store)
add_dependencies(reliability_tests tavrolin-cli)
target_compile_definitions(reliability_tests PRIVATE TAVROLIN_CLI_PATH="$<TARGET_FILE:tavrolin-cli>")
