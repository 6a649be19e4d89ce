# The shell's start-up, configuration and messages (no Qt).
tavrolin_add_test(shell_tests
  SOURCES
    shell/addcontent_test.cpp
    shell/errmsg_test.cpp
    shell/startup_test.cpp
    shell/storeprof_test.cpp
  LIBS tavrolin_shell)
