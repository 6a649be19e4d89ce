# The Search and Delete dialogs: the key rule on its own (no Qt).
tavrolin_add_test(keyrule_tests
  SOURCES finddlg/keyrule_test.cpp
  LIBS tavrolin_shell)
