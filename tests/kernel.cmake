tavrolin_add_test(kernel_tests
  SOURCES
    platform/kernel/dospath_test.cpp
    platform/kernel/fileio_test.cpp
    platform/kernel/loadstring_test.cpp
    platform/kernel/lstr_test.cpp
    platform/kernel/memory_test.cpp
    platform/kernel/msgbox_test.cpp
    platform/kernel/profile_test.cpp
    platform/kernel/windir_test.cpp
  LIBS tavrolin_kernel)
