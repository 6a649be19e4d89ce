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
      window/cataloguenote_test.cpp
      window/first_start_test.cpp
      window/checkcard_test.cpp
    LIBS tavrolin_window tavrolin_uitest)
  target_compile_definitions(window_tests PRIVATE TAVROLIN_HELP_FILE="${window_help_file}"
                                                  TAVROLIN_PICTURE_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/pictures/fixtures"
                                                  TAVROLIN_EXE="$<TARGET_FILE:tavrolin>")
  add_dependencies(window_tests tavrolin)

  # A separate program, since the screen is chosen before the application starts.
  tavrolin_add_test(window_small_screen_tests QT
    SOURCES window/window_fixture.cpp window/small_screen_test.cpp
    LIBS tavrolin_window tavrolin_uitest)
  target_compile_definitions(window_small_screen_tests PRIVATE
    TAVROLIN_SMALL_SCREEN="${CMAKE_CURRENT_SOURCE_DIR}/window/screen640x480.json")
endif()

if(TAVROLIN_GUI)
  # Every window wholly on the screen, at each scale on each screen: one run of the program for
  # each, since the screen and the scale are chosen before the application starts.
  add_executable(window_screen_fit_tests window/window_fixture.cpp window/screen_fit_test.cpp)
  target_link_libraries(window_screen_fit_tests PRIVATE tavrolin_window tavrolin_uitest tavrolin_test_support
                                                        GTest::gtest tavrolin_qt_test_main)
  target_compile_definitions(window_screen_fit_tests PRIVATE TAVROLIN_HELP_FILE="${window_help_file}")
  foreach(screen 1024x768 1280x900)
    foreach(scale 1 1.5 2)
      set(test_name "WindowsOnScreen.${screen}AtScale${scale}")
      add_test(NAME ${test_name} COMMAND window_screen_fit_tests)
      set_tests_properties(${test_name} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/window/screen${screen}.json;QT_SCALE_FACTOR=${scale}")
    endforeach()
  endforeach()
endif()

if(TAVROLIN_GUI)
  # What `cmake --install` puts in place, checked by the desktop's own validators.
  add_test(NAME Install.PutsEverythingInPlaceAndTheValidatorsAcceptIt
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/install_check.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
endif()
