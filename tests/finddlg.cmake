# The Search and Delete dialogs: the key rule on its own (no Qt), and the dialogs offscreen on
# catalogues made for each test.
tavrolin_add_test(keyrule_tests
  SOURCES finddlg/keyrule_test.cpp finddlg/typedname_test.cpp
  LIBS tavrolin_shell)

if(TAVROLIN_GUI)
  tavrolin_add_test(finddlg_tests QT
    SOURCES
      finddlg/dialog_fixture.cpp
      finddlg/finddlg_test.cpp
      finddlg/deldlg_test.cpp
      finddlg/result_box_test.cpp
      finddlg/command_test.cpp
      finddlg/fullnames_test.cpp
      window/window_fixture.cpp
    LIBS tavrolin_window tavrolin_uitest)
endif()
