#pragma once
// What the reliability tests share: a fresh home with a catalogue folder "cat" (a host path),
// recorded message boxes, disarmed fault hooks, and the store closed and its block size back to
// its own after every test.

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/faults.h"
#include "platform/kernel/memory.h"
#include "store/FCP.h"
#include "store/detail/blocksize.h"
#include "tests/reliability/catalogue_check.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_home.h"

class ReliabilityTest : public ::testing::Test {
 protected:
  void SetUp() override { blocksBefore_ = LiveMemoryBlocks(); }
  void TearDown() override {
    faults::Reset();
    Fcpquit();
    SetStoreBlockRecords(0);
    EXPECT_EQ(HeldMemoryLocks(), 0);
    EXPECT_EQ(LiveMemoryBlocks(), blocksBefore_) << "memory left behind";
  }

  TempHome home;
  MessageRecorder messages;
  faults::Scope noFaults;
  const std::string cat = home.mkdir("cat");

 private:
  long blocksBefore_ = 0;
};
