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
    reliability/crash_files_test.cpp
    reliability/random_faults_test.cpp
    reliability/damaged_files_test.cpp
    reliability/kill_cli_test.cpp
    reliability/kill_import_test.cpp
    support/exif_blocks.cpp
    reliability/child_process.cpp
    reliability/two_tools_test.cpp
    reliability/cli_batches_test.cpp
    reliability/side_by_side_test.cpp
    reliability/read_only_test.cpp
    reliability/writers_and_readers_test.cpp
  LIBS tavrolin_cli_commands)
add_dependencies(reliability_tests tavrolin-cli)
target_compile_definitions(reliability_tests PRIVATE TAVROLIN_CLI_PATH="$<TARGET_FILE:tavrolin-cli>")

if(TAVROLIN_GUI)
  # The window program and its Add Files dialog, offscreen, beside the tool.
  tavrolin_add_test(reliability_window_tests QT
    SOURCES
      reliability/catalogue_check.cpp
      reliability/child_process.cpp
      reliability/window_writer_test.cpp
      reliability/adddlg_faults_test.cpp
      support/window_fixture.cpp
    LIBS tavrolin_window tavrolin_uitest)
  add_dependencies(reliability_window_tests tavrolin-cli tavrolin)
  target_compile_definitions(reliability_window_tests PRIVATE TAVROLIN_CLI_PATH="$<TARGET_FILE:tavrolin-cli>"
                                                              TAVROLIN_EXE="$<TARGET_FILE:tavrolin>")
endif()

# Each fuzz target also runs as a test of every build: its committed seeds and a fixed series of
# mutations of them (fuzz/targets, fuzz/corpus). libFuzzer itself runs them in fuzz/run.sh.
set(fuzz_dir ${PROJECT_SOURCE_DIR}/fuzz)
set(replays
  "store_fuzz|StoreFuzzReplay|tavrolin_store|5000"
  "table_fuzz|TableFuzzReplay|tavrolin_store|1500"
  "companion_fuzz|CompanionFuzzReplay|tavrolin_store|2000"
  "profile_fuzz|ProfileFuzzReplay|tavrolin_kernel|4000"
  "keyrule_fuzz|KeyRuleFuzzReplay|tavrolin_shell|20000"
  "filespec_fuzz|FileSpecFuzzReplay|tavrolin_shell|20000"
  "cutup_fuzz|CutUpFuzzReplay|tavrolin_shell|20000"
  "picture_jpeg_fuzz|PictureJpegFuzzReplay|tavrolin_pictures|20000"
  "picture_png_fuzz|PicturePngFuzzReplay|tavrolin_pictures|20000"
  "picture_webp_fuzz|PictureWebpFuzzReplay|tavrolin_pictures|20000"
  "picture_heif_fuzz|PictureHeifFuzzReplay|tavrolin_pictures|1500"
  "picture_raw_fuzz|PictureRawFuzzReplay|tavrolin_pictures|1000"
  "picture_metadata_fuzz|PictureMetadataFuzzReplay|tavrolin_pictures|20000"
  "lookalike_file_fuzz|LookalikeFileFuzzReplay|tavrolin_lookalike_index|3000")
if(TAVROLIN_GUI)
  list(APPEND replays "chgdrive_fuzz|ChgDriveFuzzReplay|tavrolin_window+tavrolin_uitest|3000")
endif()
foreach(replay ${replays})
  string(REPLACE "+" "|" replay "${replay}")
  string(REPLACE "|" ";" fields "${replay}")
  list(GET fields 0 target)
  list(GET fields 1 suite)
  list(GET fields -1 mutations)
  list(REMOVE_AT fields 0 1 -1)
  tavrolin_add_test(${target}_replay
    SOURCES reliability/fuzz_replay_test.cpp ${fuzz_dir}/targets/${target}.cpp ${fuzz_dir}/targets/fuzz_check.cpp
    LIBS ${fields})
  target_compile_definitions(${target}_replay PRIVATE TAVROLIN_FUZZ_CORPUS="${fuzz_dir}/corpus/${target}"
                             TAVROLIN_FUZZ_TARGET="${target}" TAVROLIN_FUZZ_SUITE=${suite}
                             TAVROLIN_FUZZ_MUTATIONS=${mutations})
endforeach()
