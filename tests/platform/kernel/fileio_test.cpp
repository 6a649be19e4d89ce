/*
 * Drives the handle-based file calls through DOS paths into a temporary home, and checks both what
 * each call returns and what the file holds afterwards. Faults are injected by kind of call and by
 * turn: a test names the call that is to fail, then makes it. Such a fault belongs to no
 * particular handle, so it is set only after the calls that must succeed.
 */
#include "platform/kernel/fileio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/kernel/faults.h"
#include "tests/support/temp_home.h"

namespace {

// Reads and writes return an unsigned count, so their error is HFILE_ERROR converted to UINT, a
// value no real count in these tests comes near.
constexpr UINT kReadError = static_cast<UINT>(HFILE_ERROR);

// GoogleTest builds a new fixture for each test. Members are destroyed in reverse order, so the
// fault scope ends before the home does.
class FileIo : public ::testing::Test {
 protected:
  TempHome home;
  faults::Scope noFaults;
};

TEST_F(FileIo, OpenGivesErrorForMissingFileAndHonoursTheMode) {
  EXPECT_EQ(_lopen("C:\\absent.dat", OF_READWRITE), HFILE_ERROR);

  home.write("data.bin", "abcdef");
  HFILE readOnly = _lopen("C:\\data.bin", OF_READ);
  ASSERT_NE(readOnly, HFILE_ERROR);
  EXPECT_EQ(_lwrite(readOnly, "x", 1), kReadError) << "a file opened for reading takes no writes";
  char buffer[8] = {};
  EXPECT_EQ(_lread(readOnly, buffer, sizeof buffer), 6u) << "a read at the end gives what there is";
  EXPECT_EQ(std::string(buffer, 6), "abcdef");
  // The end of the file gives 0, which a caller can tell apart from the error value.
  EXPECT_EQ(_lread(readOnly, buffer, sizeof buffer), 0u);
  EXPECT_EQ(_lclose(readOnly), 0);
  EXPECT_EQ(_lclose(readOnly), HFILE_ERROR) << "closing twice is reported";
}

TEST_F(FileIo, CreateEmptiesAnExistingFileAndSeekReportsPositions) {
  home.write("data.bin", "old contents");
  HFILE file = _lcreat("C:\\data.bin", 0);
  ASSERT_NE(file, HFILE_ERROR);
  // The third argument is the origin: 0 the start, 1 the current position, 2 the end. Seeking 0
  // from the end therefore gives the file's size.
  EXPECT_EQ(_llseek(file, 0, 2), 0) << "created files start empty";
  EXPECT_EQ(_lwrite(file, "0123456789", 10), 10u);
  EXPECT_EQ(_llseek(file, 4, 0), 4);
  // From 4, two further on is 6; the next seek counts back from the end, 10 - 1 = 9.
  EXPECT_EQ(_llseek(file, 2, 1), 6);
  EXPECT_EQ(_llseek(file, -1, 2), 9);
  // A target before the start is refused and the position stays at 9, which is why the X written
  // next replaces the last digit.
  EXPECT_EQ(_llseek(file, -20, 0), HFILE_ERROR);
  EXPECT_EQ(_lwrite(file, "X", 1), 1u);
  EXPECT_EQ(_lcommit(file), 0);
  _lclose(file);
  EXPECT_EQ(home.read("data.bin"), "012345678X");
}

TEST_F(FileIo, EachHandleKeepsItsOwnPositionAndAWritePastTheEndFillsTheGap) {
  HFILE writer = _lcreat("C:\\gap.bin", 0);
  HFILE reader = _lopen("C:\\gap.bin", OF_READ);
  // Seeking past the end of the empty file is allowed. The write at 4 then makes the file six
  // bytes long, with zeros in the first four.
  EXPECT_EQ(_llseek(writer, 4, 0), 4);
  EXPECT_EQ(_lwrite(writer, "AB", 2), 2u);
  EXPECT_EQ(_llseek(writer, 0, 1), 6) << "a write moves the position past what it wrote";
  char bytes[8];
  EXPECT_EQ(_lread(reader, bytes, sizeof bytes), 6u) << "the reader's position is its own";
  EXPECT_EQ(std::string(bytes, 6), std::string("\0\0\0\0AB", 6));
  _lclose(writer);
  _lclose(reader);
  EXPECT_EQ(_lread(reader, bytes, 1), kReadError) << "a closed handle reads nothing";
  EXPECT_EQ(_llseek(reader, 0, 0), HFILE_ERROR);
}

TEST_F(FileIo, CreateInAMissingFolderFails) {
  EXPECT_EQ(_lcreat("C:\\no\\such\\folder\\x.dat", 0), HFILE_ERROR);
  EXPECT_EQ(_lopen("Q:\\unmapped.dat", OF_READ), HFILE_ERROR) << "a drive that is not mapped";
}

TEST_F(FileIo, EachKindOfCallFailsWhenItsTurnComes) {
  struct Case {
    FileCall kind;
    const char* name;
  } cases[] = {{FileCall::Open, "open"}, {FileCall::Create, "create"}, {FileCall::Read, "read"},
               {FileCall::Write, "write"}, {FileCall::Seek, "seek"}, {FileCall::Sync, "sync"},
               {FileCall::Lock, "lock"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the count and the fault left by the previous kind, so that the total of 3 checked
    // below belongs to this kind alone.
    faults::Reset();
    home.write("f.bin", "abc");
    // With the second of three calls set to fail, the rounds show the call before the fault, the
    // fault itself and the call after it.
    faults::FailFileCall(c.kind, 2);
    bool failed[3];
    for (int round = 0; round < 3; ++round) {
      HFILE file = HFILE_ERROR;
      bool bad = false;
      // Open and create are themselves the calls under test; the other kinds first need a handle,
      // which they get because only their own kind is set to fail.
      switch (c.kind) {
        case FileCall::Open: bad = (file = _lopen("C:\\f.bin", OF_READWRITE)) == HFILE_ERROR; break;
        case FileCall::Create: bad = (file = _lcreat("C:\\g.bin", 0)) == HFILE_ERROR; break;
        default: file = _lopen("C:\\f.bin", OF_READWRITE); break;
      }
      char byte;
      switch (c.kind) {
        case FileCall::Read: bad = _lread(file, &byte, 1) == kReadError; break;
        case FileCall::Write: bad = _lwrite(file, "z", 1) == kReadError; break;
        case FileCall::Seek: bad = _llseek(file, 1, 0) == HFILE_ERROR; break;
        case FileCall::Sync: bad = _lcommit(file) == HFILE_ERROR; break;
        case FileCall::Lock: bad = _llock(file) == HFILE_ERROR; break;
        default: break;
      }
      failed[round] = bad;
      // A failed open or create leaves no handle to close.
      if (file != HFILE_ERROR) _lclose(file);
    }
    EXPECT_FALSE(failed[0]);
    EXPECT_TRUE(failed[1]);
    EXPECT_FALSE(failed[2]) << "a fault that does not persist fires once";
    // The call that was made to fail is counted too.
    EXPECT_EQ(faults::FileCallsMade(c.kind), 3);
    EXPECT_TRUE(faults::FaultFired());
  }
}

TEST_F(FileIo, APersistentFaultKeepsFailingAndAFailedWriteChangesNothing) {
  HFILE file = _lcreat("C:\\f.bin", 0);
  // Set after the file is created, and from the first write on, so both writes fail and the file
  // stays empty.
  faults::FailFileCall(FileCall::Write, 1, /*persist=*/true);
  EXPECT_EQ(_lwrite(file, "abc", 3), kReadError);
  EXPECT_EQ(_lwrite(file, "abc", 3), kReadError);
  _lclose(file);
  EXPECT_EQ(home.read("f.bin"), "");
}

TEST_F(FileIo, LockIsExclusiveBetweenOpenFilesUntilClosed) {
  home.write("lock", "");
  HFILE first = _lopen("C:\\lock", OF_READWRITE);
  HFILE second = _lopen("C:\\lock", OF_READWRITE);
  EXPECT_EQ(_llock(first), 0);
  // The second handle is refused at once. Waiting would hang the test, since the holder is closed
  // further down in the same thread.
  EXPECT_EQ(_llock(second), HFILE_ERROR);
  _lclose(first);
  EXPECT_EQ(_llock(second), 0) << "closing the holder gives the lock up";
  _lclose(second);
}

TEST_F(FileIo, ReplaceSwapsTheWholeFileAtOnce) {
  home.write("new.dat", "fresh");
  home.write("old.dat", "stale");
  EXPECT_EQ(_lreplace("C:\\new.dat", "C:\\old.dat"), 0);
  EXPECT_EQ(home.read("old.dat"), "fresh");
  EXPECT_FALSE(home.exists("new.dat"));

  // The first replace moved this file away, so it has to be written again.
  home.write("new.dat", "again");
  // The turn is counted from here: 1 means the next rename, not the one that already succeeded
  // above.
  faults::FailFileCall(FileCall::Rename, 1);
  EXPECT_EQ(_lreplace("C:\\new.dat", "C:\\old.dat"), HFILE_ERROR);
  EXPECT_EQ(home.read("old.dat"), "fresh") << "a failed rename leaves the old file";
}

// A sparse file: the hole costs no disk, only the bytes written past it.
TEST_F(FileIo, PositionsPastFourGigabytesAreSoughtReadWrittenAndCut) {
  // 5368709120, which is above 2^32; cut to 32 bits it would become 1073741824, so a narrowed
  // position shows up as a wrong result.
  constexpr std::int64_t kFar = 5LL << 30;
  HFILE file = _lcreat("C:\\sparse.bin", 0);
  ASSERT_NE(file, HFILE_ERROR);
  ASSERT_EQ(_llseek64(file, kFar, 0), kFar);
  // The seek alone does not make the file longer. This write is the first step that needs the file
  // system to take such a size, so its failure skips the test.
  if (_lwrite(file, "tail", 4) != 4u) {
    _lclose(file);
    GTEST_SKIP() << "this file system takes no file of 5 GB";
  }
  EXPECT_EQ(_llseek64(file, 0, 2), kFar + 4) << "the end, past 2^32";
  EXPECT_EQ(_llseek(file, 0, 1), HFILE_ERROR) << "a LONG cannot give the position back";
  // The position was kFar + 4 after the write, so six back is kFar - 2: the read below gets two
  // zeros of the hole and then the four bytes written.
  EXPECT_EQ(_llseek64(file, -6, 1), kFar - 2) << "the failed LONG seek left the position as it was";
  char bytes[8] = {};
  EXPECT_EQ(_lread(file, bytes, sizeof bytes), 6u);
  EXPECT_EQ(std::string(bytes, 6), std::string("\0\0tail", 6));

  EXPECT_EQ(_llseek64(file, (4LL << 30) + 1, 0), (4LL << 30) + 1);
  EXPECT_EQ(_lwrite(file, "mid", 3), 3u) << "a write just past 2^32 lands there, not at 1";
  // Cut to 32 bits, the position just written would be 1, so the bytes there must still be zeros.
  EXPECT_EQ(_llseek64(file, 1, 0), 1);
  EXPECT_EQ(_lread(file, bytes, 3), 3u);
  EXPECT_EQ(std::string(bytes, 3), std::string(3, '\0'));
  EXPECT_EQ(_llseek64(file, (4LL << 30) + 1, 0), (4LL << 30) + 1);
  EXPECT_EQ(_lread(file, bytes, 3), 3u);
  EXPECT_EQ(std::string(bytes, 3), "mid");

  // Truncating to a larger size lengthens the file, to 6 GB here; the next cut leaves only "ta" of
  // the tail.
  EXPECT_EQ(_ltruncate(file, 6LL << 30), 0);
  EXPECT_EQ(_llseek64(file, 0, 2), 6LL << 30);
  EXPECT_EQ(_ltruncate(file, kFar + 2), 0);
  EXPECT_EQ(_llseek64(file, -2, 2), kFar);
  EXPECT_EQ(_lread(file, bytes, sizeof bytes), 2u) << "cut after its first two bytes";

  EXPECT_EQ(_llseek64(file, -1, 0), HFILE_ERROR);
  EXPECT_EQ(_llseek64(file, kLargestFilePosition + 1, 0), HFILE_ERROR);
  // The end is at kFar + 2, so adding INT64_MAX goes beyond what a 64-bit position can hold.
  EXPECT_EQ(_llseek64(file, INT64_MAX, 2), HFILE_ERROR) << "an end plus an offset that overflows";
  EXPECT_EQ(_ltruncate(file, -1), HFILE_ERROR);
  // The last read ended here; neither the refused seeks nor the refused truncation moved it.
  EXPECT_EQ(_llseek64(file, 0, 1), kFar + 2) << "refused seeks leave the position";
  _lclose(file);
}

}  // namespace
