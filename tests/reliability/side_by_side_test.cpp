// The window program's store and tavrolin-cli writers working on one catalogue at the same time.
// Each takes the catalogue's lock for one operation or batch and builds its table again when
// another changed the files, so the promise holds for every mix: whatever each was told is true
// of the catalogue at the end, and no answer ever comes from a stale table.

#include <cstring>
#include <set>
#include <sstream>

#include "tests/reliability/child_process.h"
#include "tests/reliability/reliability_fixture.h"

namespace {

using SideBySide = ReliabilityTest;

recform Record(const std::string& name, const char* date) {
  recform record{};
  std::strncpy(record.picid, name.c_str(), sizeof record.picid - 1);
  std::strcpy(record.ext, "JPG");
  std::strcpy(record.date, date);
  return record;
}

TEST_F(SideBySide, TheWindowsStoreAndTwoToolsAddAndDeleteAtOnceAndEveryAnswerIsTrue) {
  // The tools: one adds T-names in three batches, one adds U-names, and one deletes T-names as
  // they come, one name at a time; meanwhile this process, as the window program does, adds
  // W-names in small batches, deletes some of them, and looks up every name it added.
  constexpr int kTools = 25000;
  std::vector<std::string> adds{"--home", cat, "--wait", "120", "add", "--date", "01/01/01"};
  std::vector<std::string> more{"--home", cat, "--wait", "120", "add", "--date", "02/02/02"};
  std::vector<std::string> deletes{"--home", cat, "--wait", "120", "delete"};
  for (int i = 0; i < kTools; ++i) adds.push_back("T" + std::to_string(100000 + i));
  for (int i = 0; i < 3000; ++i) more.push_back("U" + std::to_string(10000 + i));
  for (int i = 0; i < 300; ++i) deletes.push_back("T" + std::to_string(100000 + 7 * i));
  ASSERT_EQ(Fcpopen(0, cat.c_str()), 0);
  const pid_t tool = StartChild(TAVROLIN_CLI_PATH, adds, {.outPath = home.host("t.txt"), .errPath = home.host("t-err.txt")});
  const pid_t other = StartChild(TAVROLIN_CLI_PATH, more, {.outPath = home.host("u.txt"), .errPath = home.host("u-err.txt")});
  const pid_t remover = StartChild(TAVROLIN_CLI_PATH, deletes, {.outPath = home.host("d.txt"), .errPath = home.host("d-err.txt")});

  FcpSetLockWait(120000);
  std::set<std::string> mine;
  for (int batch = 0; batch < 40; ++batch) {
    for (int i = 0; i < 10; ++i) {
      const std::string name = "W" + std::to_string(1000 + batch * 10 + i);
      const recform record = Record(name, "03/03/03");
      ASSERT_EQ(Fcpadd(0, &record, 9 - i), 0) << name;
      mine.insert(name);
    }
    const std::string gone = "W" + std::to_string(1000 + batch * 10 + 3);
    ASSERT_EQ(Fcpdel(0, gone.c_str()), 0) << gone;
    mine.erase(gone);
    for (const std::string& name : mine) {
      recform key{};
      std::strcpy(key.picid, name.c_str());
      ASSERT_EQ(Fcpget(0, &key), 0) << name << " after batch " << batch;
      ASSERT_STREQ(key.picid, name.c_str()) << "a name found another's record";
      ASSERT_STREQ(key.date, "03/03/03");
    }
  }
  EXPECT_EQ(WaitChild(tool), 0) << home.read("t-err.txt");
  EXPECT_EQ(WaitChild(other), 0) << home.read("u-err.txt");
  const int removed = WaitChild(remover);
  EXPECT_TRUE(removed == 0 || removed == 1) << home.read("d-err.txt");  // 1: some were not there yet
  EXPECT_TRUE(messages.calls().empty()) << ::testing::PrintToString(messages.texts());

  // Before its next look the window's store sees everything the tools added and deleted.
  Told told;
  for (int i = 0; i < kTools; ++i) {
    const std::string t = "T" + std::to_string(100000 + i);
    told.Added(t, RecordBytes(t, "", "01/01/01"));
  }
  for (int i = 0; i < 3000; ++i) {
    const std::string u = "U" + std::to_string(10000 + i);
    told.Added(u, RecordBytes(u, "", "02/02/02"));
  }
  int deleted = 0;
  std::istringstream lines(home.read("d.txt"));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("deleted\t", 0) != 0) continue;
    told.Deleted(line.substr(8));
    ++deleted;
  }
  for (const auto& [name, record] : told.present) {
    recform key{};
    std::strcpy(key.picid, name.c_str());
    ASSERT_EQ(Fcpget(0, &key), 0) << name;
  }
  EXPECT_EQ(Fcpcount(), kTools + 3000 - deleted + static_cast<std::int32_t>(mine.size()));
  Fcpquit();
  FcpSetLockWait(5000);
  for (const std::string& name : mine) told.Added(name, RecordBytes(name, "JPG", "03/03/03"));
  CheckCatalogue(told, cat, messages, "after the window's store and two tools");
}

}  // namespace
