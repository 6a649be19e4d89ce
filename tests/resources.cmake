# The resources as the program is built with them: menu, accelerators, templates and icon.
if(TAVROLIN_GUI)
  tavrolin_add_test(resources_tests QT
    SOURCES resources/resources_test.cpp
    LIBS tavrolin_ui_resources tavrolin_uitest)
endif()
