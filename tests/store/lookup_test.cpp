// Finding, listing and rewriting entries.

#include <cstring>

#include "tests/store/store_fixture.h"

namespace {

using LookupTest = StoreTest;

// With no entries at all, Fcpget answers -1, a result apart from the 1 and 2 it gives for a key
// missing from a filled catalogue. Change and delete answer 1 as for an absent name, and none of
// the calls shows a message.
TEST_F(LookupTest, AnEmptyCatalogueAnswersAtOnce) {
  Open();
  recform record = Rec("A");
  tabform slots[2];
  EXPECT_EQ(Fcpget(kOwner, &record), -1);
  EXPECT_EQ(Fcplist(kOwner, "A", slots, 2), 0);
  EXPECT_EQ(Fcpchg(kOwner, &record), 1);
  EXPECT_EQ(Fcpdel(kOwner, "A"), 1);
  EXPECT_TRUE(messages.calls().empty());
}

// The names sort as ABC, B, D, F. A missing key gives 1 when some name sorts after it and 2 when
// it lies past the last: E stands before F, so 1, while G gives 2.
TEST_F(LookupTest, FcpgetTellsWhereAMissingKeyWouldStand) {
  WriteCatalogue({"D", "ABC", "F", "B"});
  Open();
  struct Case {
    const char* key;
    int result;
  } cases[] = {
      {"A", 1},          {"AB", 1} /* ABC is not AB */, {"ABCD", 1}, {"C", 1}, {"E", 1}, {"G", 2},
      {"", 1},           {"ABCDEFGHI", 1} /* longer than any name: after ABC, before B */,
      {"ZZZZZZZZZ", 2},  {"F", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    recform record = Rec("");
    // A nine-character key fills nine bytes and brings no terminator, so the lookup has to compare
    // by length there; shorter keys rely on what Rec("") left behind them.
    std::memcpy(record.picid, c.key, std::min<std::size_t>(std::strlen(c.key), 9));
    const recform before = record;
    EXPECT_EQ(Fcpget(kOwner, &record), c.result);
    if (c.result != 0) {
      EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0) << "left as it was";
    }
  }
}

TEST_F(LookupTest, FcpgetReadsTheWholeStoredRecord) {
  // A is the second record in the file but the first by name, so a read from the wrong slot would
  // return B's bytes.
  WriteFiles(Record("B", "0") + Record("A", "JPG", "12/31/99", 7, -2), CountBytes(2));
  Open();
  recform record = Rec("A", "XX", "garbage");
  EXPECT_EQ(Fcpget(kOwner, &record), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&record), 30), Record("A", "JPG", "12/31/99", 7, -2));
}

TEST_F(LookupTest, FcpgetOfEqualNamesReadsTheFirstInTableOrder) {
  WriteCatalogue({"DUP", "A", "DUP"});
  Open();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "DUP", "DUP"}));
  // The fixture numbers records by their place in the file, so "0" is the earlier DUP; the later
  // one would read "2".
  EXPECT_EQ(Stored("DUP"), Record("DUP", "0"));
}

TEST_F(LookupTest, AFailedReadIsReportedAndLeavesTheRecord) {
  WriteCatalogue({"A"});
  Open();
  // Set after Open, so that the reads made while opening don't use up the fault.
  faults::FailFileCall(FileCall::Read, 1);
  recform record = Rec("A", "XX");
  // The result is the same 1 as for a missing key; only the message tells the two apart.
  EXPECT_EQ(Fcpget(kOwner, &record), 1);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{kFcp012});
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&record), 30), Record("A", "XX"));
}

TEST_F(LookupTest, FcplistCopiesNamesFromTheKeyOn) {
  std::vector<std::string> names;
  for (char c = 'T'; c >= 'A'; --c) names.push_back(std::string("N") + c);  // NA..NT, 20 names
  names.push_back("ABC");
  WriteCatalogue(names);
  Open();
  struct Case {
    const char* key;
    int count;
    std::vector<std::string> listed;
  } cases[] = {
      {"NJ", 16, {"NJ", "NK", "NL", "NM", "NN", "NO", "NP", "NQ", "NR", "NS", "NT"}},
      {"NJ", 3, {"NJ", "NK", "NL"}},
      {"A", 2, {"ABC", "NA"}},
      {"AB", 1, {"ABC"}},
      {"NJA", 2, {"NK", "NL"}},
      {"NTTTTTTTT", 5, {}},
      {"O", 16, {}},
      {"NA", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The fill shows up stray writes, and the 17th slot lies beyond the largest count asked for,
    // 16.
    std::vector<tabform> slots(17);
    std::memset(slots.data(), 0x5A, slots.size() * sizeof(tabform));
    int listed = Fcplist(kOwner, c.key, slots.data(), c.count);
    ASSERT_EQ(listed, static_cast<int>(c.listed.size()));
    for (int i = 0; i < listed; ++i) {
      EXPECT_EQ(std::string(slots[i].picid), c.listed[i]);
      const auto* bytes = reinterpret_cast<const unsigned char*>(&slots[i]);
      // For "NJ" the name takes bytes 0 and 1 and the terminator byte 2, so the check starts at
      // byte 3.
      for (std::size_t at = c.listed[i].size() + 1; at < sizeof(tabform); ++at) {
        EXPECT_EQ(bytes[at], 0x5A) << "only the name and its terminator are written, byte " << at;
      }
    }
    const auto* rest = reinterpret_cast<const unsigned char*>(slots.data() + listed);
    EXPECT_EQ(rest[0], 0x5A) << "no slot beyond the count is touched";
  }
}

TEST_F(LookupTest, FcpchgRewritesTheWholeRecordInItsSlot) {
  WriteCatalogue({"C", "A", "B"});
  Open();
  recform changed = Rec("A", "TIF", "01/01/94");
  changed.p1 = 5;
  EXPECT_EQ(Fcpchg(kOwner, &changed), 0);
  EXPECT_EQ(Data(), Record("C", "0") + Record("A", "TIF", "01/01/94", 5) + Record("B", "2"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));

  // Absent names between two entries, past the last and before the first.
  for (const char* absent : {"AA", "D", "0"}) {
    SCOPED_TRACE(absent);
    recform other = Rec(absent);
    EXPECT_EQ(Fcpchg(kOwner, &other), 1);
  }
  EXPECT_EQ(Data(), Record("C", "0") + Record("A", "TIF", "01/01/94", 5) + Record("B", "2"));
  EXPECT_TRUE(messages.calls().empty());
}

TEST_F(LookupTest, AFailedRewriteIsReported) {
  WriteCatalogue({"A"});
  Open();
  for (FileCall kind : {FileCall::Seek, FileCall::Write}) {
    messages.clear();
    // Clears the fault of the round before, so that the second round gets past the seek and fails
    // at the write.
    faults::Reset();
    faults::FailFileCall(kind, 1);
    recform changed = Rec("A", "NEW");
    EXPECT_EQ(Fcpchg(kOwner, &changed), 1);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kFcp011});
  }
  EXPECT_EQ(Data(), Records({"A"}));
}

}  // namespace
