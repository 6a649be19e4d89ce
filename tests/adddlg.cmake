# The Add Files dialog: its text routines (no Qt), and the dialog with its navigation, driven
# offscreen on real folders.
tavrolin_add_test(adddlg_text_tests
  SOURCES
    adddlg/cutup_test.cpp
    adddlg/fcprec_test.cpp
    adddlg/fnsplit_test.cpp
  LIBS tavrolin_shell)

if(TAVROLIN_GUI)
  tavrolin_add_test(adddlg_tests QT
    SOURCES
      adddlg/navigate_test.cpp
      adddlg/selectdlg_test.cpp
      adddlg/command_test.cpp
      adddlg/fullnames_test.cpp
      window/window_fixture.cpp
    LIBS tavrolin_window tavrolin_uitest)
  target_compile_definitions(adddlg_tests PRIVATE
    TAVROLIN_PICTURE_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/pictures/fixtures")
endif()
