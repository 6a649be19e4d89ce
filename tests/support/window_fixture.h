#pragma once
// The window program in a fresh home: resources registered, message boxes and help calls
// recorded, the layer's test harness on. WINMAIN runs its real message loop; the steps a test
// queues act as the user while the loop waits for input. The store is closed and the shell's
// globals are cleared after every test.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"
#include "platform/user/uitest.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_home.h"

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the default home folder ~/tavro (C:\tavro), so that the start-up opens the store.
  void MakeHome();

  // Makes ~/tavro holding a catalogue of these names, in this order in the data file.
  void MakeCatalogue(const std::vector<std::string>& names);

  // The names in the data file's counted slots, in slot order.
  std::vector<std::string> DataFileNames() const;

  // Runs WINMAIN as the one copy, with steps queued to run, in order, once the program waits for
  // input. Returns WINMAIN's result.
  int RunProgram(std::vector<std::function<void()>> steps);

  // Fails the test unless the loop ended by itself (not for want of steps).
  static void ExpectQuitByItself();

  TempHome home;
  MessageRecorder boxes;
  uitest::Session session;
  uitest::HelpRecorder help;
};
