# The window layer (platform/user) and the main of every widget test.

find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_library(tavrolin_qt_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/support/qt_main.cpp)
target_link_libraries(tavrolin_qt_test_main PUBLIC GTest::gtest Qt6::Widgets)

tavrolin_add_test(user_tests QT
  SOURCES
    user/dir_listing_test.cpp
    user/user_fixture.cpp
    user/window_test.cpp
    user/msgloop_test.cpp
    user/dialog_test.cpp
    user/controls_test.cpp
    user/gdi_test.cpp
    user/services_test.cpp
    user/desktop_test.cpp
  LIBS tavrolin_uitest
)
