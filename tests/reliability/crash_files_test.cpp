// The power-cut disk itself: a torn write keeps whole sectors of what was written and the old
// bytes elsewhere, and the write that the power went inside may land in part. Were the model
// wrong, every crash sweep would pass on a disk that no store ever meets.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/crash_files.h"
#include "tests/support/temp_home.h"

namespace {

using Pending = CrashFiles::Pending;

// An old file of 1,200 bytes of 'o', and 400 bytes of 'n' written at 300: two pieces,
// [300, 512) and [512, 700).
const std::string kOld(1200, 'o');
std::string Expected(bool firstPiece, bool secondPiece) {
  std::string bytes = kOld;
  if (firstPiece) bytes.replace(300, 212, 212, 'n');
  if (secondPiece) bytes.replace(512, 188, 188, 'n');
  return bytes;
}

struct TornCase {
  const char* name;
  long crashAfter;  // -1: the write returns and the power goes at Reboot; 0: it goes inside the write
  bool keepFirst, keepSecond;
};

TEST(CrashFilesModel, AWriteSurvivesAsAnyOfItsSectorsAndTheRestKeepsItsOldBytes) {
  const TornCase cases[] = {
      {"whole", -1, true, true},
      {"lost", -1, false, false},
      {"cut after its first sector", -1, true, false},
      {"only its second sector", -1, false, true},
      {"in flight, whole", 0, true, true},
      {"in flight, lost", 0, false, false},
      {"in flight, cut after its first sector", 0, true, false},
  };
  for (const TornCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    home.write("f", kOld);
    CrashFiles disk(c.crashAfter);
    const int fd = disk.Open(home.host("f"), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    const std::string written(400, 'n');
    const ssize_t put = disk.WriteAt(fd, written.data(), written.size(), 300);
    EXPECT_EQ(put, c.crashAfter < 0 ? 400 : -1);
    disk.Close(fd);

    const std::vector<Pending> unflushed = disk.Unflushed();
    ASSERT_EQ(unflushed.size(), 2u);
    for (int piece = 0; piece < 2; ++piece) {
      EXPECT_EQ(unflushed[static_cast<std::size_t>(piece)].piece, piece);
      EXPECT_EQ(unflushed[static_cast<std::size_t>(piece)].pieces, 2);
      EXPECT_EQ(unflushed[static_cast<std::size_t>(piece)].inFlight, c.crashAfter == 0);
    }
    disk.Reboot([&](const Pending& change) { return change.piece == 0 ? c.keepFirst : c.keepSecond; });
    EXPECT_EQ(home.read("f"), Expected(c.keepFirst, c.keepSecond));
  }
}

TEST(CrashFilesModel, AFlushedWriteIsNeverTornAndAWriteWithinOneSectorIsOnePiece) {
  TempHome home;
  home.write("f", kOld);
  CrashFiles disk;
  const int fd = disk.Open(home.host("f"), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  const std::string flushed(400, 'n');
  ASSERT_EQ(disk.WriteAt(fd, flushed.data(), flushed.size(), 300), 400);
  ASSERT_EQ(disk.Sync(fd), 0);
  const std::string record(30, 'r');  // slot 1, bytes 30 to 59
  ASSERT_EQ(disk.WriteAt(fd, record.data(), record.size(), 30), 30);
  disk.Close(fd);

  const std::vector<Pending> unflushed = disk.Unflushed();
  ASSERT_EQ(unflushed.size(), 1u);
  EXPECT_EQ(unflushed[0].pieces, 1);
  disk.Reboot([](const Pending&) { return false; });
  EXPECT_EQ(home.read("f"), Expected(true, true));
}

}  // namespace
