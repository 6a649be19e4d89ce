# The set-up program (no Qt), and what `cmake --install` puts in place.
tavrolin_add_test(setup_tests
  SOURCES setup/setup_test.cpp
  LIBS tavrolin_setup tavrolin_shell)
target_compile_definitions(setup_tests PRIVATE TAVROLIN_HELP_FILE="${window_help_file}")

if(TAVROLIN_GUI)
  # What `cmake --install` puts in place, checked by the desktop's own validators.
  add_test(NAME Install.PutsEverythingInPlaceAndTheValidatorsAcceptIt
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/setup/install_check.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
endif()
