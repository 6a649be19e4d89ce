# The window program (app/), offscreen through the window layer's harness: the main window, the
# Resequence and About dialogs, the Add Files dialog with its navigation on real folders, and the
# Search and Delete dialogs on catalogues made for each test.
if(TAVROLIN_GUI)
  tavrolin_add_test(window_tests QT
    SOURCES
      support/window_fixture.cpp
      app/mainwindow_test.cpp
      app/reseqdlg_test.cpp
      app/aboutdlg_test.cpp
      app/single_copy_test.cpp
      app/cataloguenote_test.cpp
      app/first_start_test.cpp
      app/checkcard_test.cpp
    LIBS tavrolin_window tavrolin_uitest)
  target_compile_definitions(window_tests PRIVATE TAVROLIN_HELP_FILE="${window_help_file}"
                                                  TAVROLIN_PICTURE_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/pictures/fixtures"
                                                  TAVROLIN_EXE="$<TARGET_FILE:tavrolin>")
  add_dependencies(window_tests tavrolin)

  # A separate program, since the screen is chosen before the application starts.
  tavrolin_add_test(window_small_screen_tests QT
    SOURCES support/window_fixture.cpp app/small_screen_test.cpp
    LIBS tavrolin_window tavrolin_uitest)
  target_compile_definitions(window_small_screen_tests PRIVATE
    TAVROLIN_SMALL_SCREEN="${CMAKE_CURRENT_SOURCE_DIR}/app/screen640x480.json")
endif()

if(TAVROLIN_GUI)
  # Every window wholly on the screen, at each scale on each screen: one run of the program for
  # each, since the screen and the scale are chosen before the application starts.
  add_executable(window_screen_fit_tests support/window_fixture.cpp app/screen_fit_test.cpp)
  target_link_libraries(window_screen_fit_tests PRIVATE tavrolin_window tavrolin_uitest tavrolin_test_support
                                                        GTest::gtest tavrolin_qt_test_main)
  target_compile_definitions(window_screen_fit_tests PRIVATE TAVROLIN_HELP_FILE="${window_help_file}")
  foreach(screen 1024x768 1280x900)
    foreach(scale 1 1.5 2)
      set(test_name "WindowsOnScreen.${screen}AtScale${scale}")
      add_test(NAME ${test_name} COMMAND window_screen_fit_tests)
      set_tests_properties(${test_name} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/app/screen${screen}.json;QT_SCALE_FACTOR=${scale}")
    endforeach()
  endforeach()
endif()

# The Add Files dialog with its navigation, driven offscreen on real folders.
if(TAVROLIN_GUI)
  tavrolin_add_test(adddlg_tests QT
    SOURCES
      app/navigate_test.cpp
      app/selectdlg_test.cpp
      app/adddlg_command_test.cpp
      app/adddlg_fullnames_test.cpp
      support/window_fixture.cpp
    LIBS tavrolin_window tavrolin_uitest)
  target_compile_definitions(adddlg_tests PRIVATE
    TAVROLIN_PICTURE_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/pictures/fixtures")
endif()

# The Search and Delete dialogs, offscreen on catalogues made for each test.
if(TAVROLIN_GUI)
  tavrolin_add_test(finddlg_tests QT
    SOURCES
      app/dialog_fixture.cpp
      app/finddlg_test.cpp
      app/deldlg_test.cpp
      app/result_box_test.cpp
      app/finddlg_command_test.cpp
      app/finddlg_fullnames_test.cpp
      support/window_fixture.cpp
    LIBS tavrolin_window tavrolin_uitest)
endif()
