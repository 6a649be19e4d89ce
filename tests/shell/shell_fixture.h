#pragma once
// A fresh home with no INI files and a message recorder, for tests of the start-up. The store is
// closed again after every test, whatever the test left open, and the main window forgotten.

#include <gtest/gtest.h>

#include <string>

#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_home.h"

class ShellTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Fcpquit();
    hwnd = 0;
  }

  // The program INI file, in the Windows directory that TempHome's $XDG_CONFIG_HOME gives.
  void WriteProgramIni(const std::string& body) { home.write(".config/tavrolin/TAVROLIN.INI", body); }

  // The home INI file of a home folder inside the temporary home (made when missing).
  void WriteHomeIni(const std::string& folder, const std::string& body) {
    home.write(folder + "/TAVRO.INI", body);
  }

  TempHome home;
  MessageRecorder boxes;
};
