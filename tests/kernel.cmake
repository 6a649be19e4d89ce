tavrolin_add_test(kernel_tests
  SOURCES
    kernel/dospath_test.cpp
    kernel/fileio_test.cpp
    kernel/loadstring_test.cpp
    kernel/lstr_test.cpp
    kernel/memory_test.cpp
    kernel/msgbox_test.cpp
    kernel/profile_test.cpp
    kernel/windir_test.cpp
  LIBS tavrolin_kernel)
