# The window layer (platform/user) with its help engine and help file format, and the main of
# every widget test.

find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_library(tavrolin_qt_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/support/qt_main.cpp)
target_link_libraries(tavrolin_qt_test_main PUBLIC GTest::gtest Qt6::Widgets)

tavrolin_add_test(user_tests QT
  SOURCES
    platform/user/dir_listing_test.cpp
    platform/user/user_fixture.cpp
    platform/user/window_test.cpp
    platform/user/msgloop_test.cpp
    platform/user/dialog_test.cpp
    platform/user/controls_test.cpp
    platform/user/gdi_test.cpp
    platform/user/services_test.cpp
    platform/user/desktop_test.cpp
    platform/user/helpengine_test.cpp
    platform/user/helpfile_test.cpp
  LIBS tavrolin_uitest
)
target_compile_definitions(user_tests PRIVATE TAVROLIN_HELP_FILE="${window_help_file}")
