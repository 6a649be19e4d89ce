// A batch of lookups, many in one opening, which reads the records it finds from memory: it
// gives every record as a read of the file gives it, also after the catalogue grew or changed in
// place, and a record that cannot be read is a failed read with its message, under the fault
// hooks and on a data file cut short behind the store's back alike.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/store/store_fixture.h"

namespace {

using BatchLookupTest = StoreTest;
namespace fs = std::filesystem;

// Enough lookups for any opening to read its records from memory.
constexpr int kMany = 300;

std::vector<std::string> Numbered(char letter, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string number = std::to_string(i);
    names.push_back(letter + std::string(4 - std::min<std::size_t>(4, number.size()), '0') + number);
  }
  return names;
}

TEST_F(BatchLookupTest, EveryRecordFoundIsTheOneInTheFileAlsoAfterTheCatalogueChanged) {
  const std::vector<std::string> names = Numbered('N', kMany);
  WriteCatalogue(names);
  Open();
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kMany; ++i) ASSERT_EQ(Stored(names[i]), Record(names[i], std::to_string(i))) << names[i];
  }
  // Records behind the file's end when it was first read, one changed in place, and all moved
  // down by a delete.
  ASSERT_EQ(Add("A0001"), 0);
  ASSERT_EQ(Add("Z0001"), 0);
  recform changed = Rec("N0150", "PNG", "12/24/26");
  ASSERT_EQ(Fcpchg(kOwner, &changed), 0);
  ASSERT_EQ(Fcpdel(kOwner, "N0000"), 0);
  EXPECT_EQ(Stored("A0001"), Record("A0001"));
  EXPECT_EQ(Stored("Z0001"), Record("Z0001"));
  EXPECT_EQ(Stored("N0150"), Record("N0150", "PNG", "12/24/26"));
  EXPECT_EQ(Stored("N0299"), Record("N0299", "299"));
  EXPECT_EQ(Stored("N0000"), "");
  EXPECT_TRUE(messages.calls().empty());
  ExpectConsistent();
}

TEST_F(BatchLookupTest, ARecordThatCannotBeReadIsAFailedReadWithItsMessage) {
  struct Case {
    const char* what;
    bool cutShort;  // else: the read fails under the fault hooks
  };
  for (const Case& c : {Case{"a failing read", false}, Case{"the data file cut short within a hold", true}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home.host("tavro"));
    const std::vector<std::string> names = Numbered('N', kMany);
    WriteCatalogue(names);
    ASSERT_EQ(Fcpopen(kOwner, kHome, FcpAccess::Read), 0);
    // One hold, as a batch has it: the catalogue is looked at once, when it starts.
    ASSERT_EQ(FcpHold(kOwner, FcpAccess::Read), 0);
    for (const std::string& name : names) ASSERT_FALSE(Stored(name).empty());
    // The file is cut behind its first page: slot 0 stays, the last record lies two pages further.
    if (c.cutShort) {
      ASSERT_EQ(truncate(home.host("tavro/compfile.dat").c_str(), 4096), 0);
    } else {
      faults::FailFileCall(FileCall::Read, 1, true);
    }
    recform record = Rec(names.back(), "OLD");
    EXPECT_NE(Fcpget(kOwner, &record), 0);
    EXPECT_EQ(std::string(record.ext), "OLD") << "a failed read leaves the caller's record as it was";
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{kFcp012}));
    faults::Reset();
    if (c.cutShort) {
      EXPECT_EQ(Stored(names[0]), Record(names[0], "0"));
    }
    FcpRelease();
    Fcpquit();
    messages.clear();
  }
}

}  // namespace
