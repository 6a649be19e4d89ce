# The window program: main window, Resequence and About dialogs, resources, help engine and help
# file (offscreen, through the window layer's harness), and the set-up program (no Qt).
set(window_help_file "${PROJECT_SOURCE_DIR}/resources/zekhelp.hlp")

tavrolin_add_test(setup_tests
  SOURCES window/setup_test.cpp
  LIBS tavrolin_setup tavrolin_shell)
target_compile_definitions(setup_tests PRIVATE TAVROLIN_HELP_FILE="${window_help_file}")

if(TAVROLIN_GUI)
  tavrolin_add_test(window_tests QT
    SOURCES
      window/window_fixture.cpp
      window/mainwindow_test.cpp
      window/reseqdlg_test.cpp
      window/aboutdlg_test.cpp
      window/resources_test.cpp
      window/helpfile_test.cpp
      window/helpengine_test.cpp
      window/single_copy_test.cpp
    LIBS tavrolin_window tavrolin_uitest)
  target_compile_definitions(window_tests PRIVATE TAVROLIN_HELP_FILE="${window_help_file}"
                                                  TAVROLIN_EXE="$<TARGET_FILE:tavrolin>")
  add_dependencies(window_tests tavrolin)

  # A separate program, since the screen is chosen before the application starts.
  tavrolin_add_test(window_small_screen_tests QT
    SOURCES window/window_fixture.cpp window/small_screen_test.cpp
    LIBS tavrolin_window tavrolin_uitest)
  target_compile_definitions(window_small_screen_tests PRIVATE
    TAVROLIN_SMALL_SCREEN="${CMAKE_CURRENT_SOURCE_DIR}/window/screen640x480.json")
endif()
