# The shell (no Qt): its start-up, configuration and messages, and the rules that the window
# and the CLI share: the key rule, typed names, the Add Files dialog's text routines and what an
# add does with each file.
tavrolin_add_test(shell_tests
  SOURCES
    shell/addcontent_test.cpp
    shell/errmsg_test.cpp
    shell/startup_test.cpp
    shell/storeprof_test.cpp
    shell/cutup_test.cpp
    shell/fcprec_test.cpp
    shell/fnsplit_test.cpp
    shell/keyrule_test.cpp
    shell/typedname_test.cpp
  LIBS tavrolin_shell)
