// Deleting many names in one pass: the files end byte for byte as deleting them one by one with
// Fcpdel leaves them, stale slots behind the count included, and a failure leaves them as they were.

#include <algorithm>
#include <random>
#include <string_view>

#include "store/detail/blocksize.h"
#include "tests/store/file_log.h"
#include "tests/store/store_fixture.h"

namespace {

using DeleteManyTest = StoreTest;

struct Outcome {
  std::string data, index;
  std::vector<int> results;
  std::vector<std::string> names;
};

class DeleteManyCompare : public StoreTest {
 protected:
  // The files as given (slot order; "" is a record without a name; tail: bytes behind the count),
  // then names deleted one by one, and again with FcpdelMany: both must leave the same.
  void ExpectSameAsOneByOne(const std::vector<std::string>& catalogue, const std::vector<std::string>& deletes,
                            const std::string& tail = "") {
    SCOPED_TRACE(testing::Message() << "catalogue " << testing::PrintToString(catalogue) << " deletes "
                                    << testing::PrintToString(deletes));
    const std::string data = Records(catalogue) + tail;
    const std::string index = CountBytes(static_cast<std::int32_t>(catalogue.size()));

    WriteFiles(data, index);
    Open();
    Outcome single;
    for (const std::string& name : deletes) single.results.push_back(Fcpdel(kOwner, name.c_str()));
    single.names = Names();
    single.data = Data();
    single.index = Index();
    Fcpquit();

    WriteFiles(data, index);
    Open();
    std::vector<std::string_view> views(deletes.begin(), deletes.end());
    Outcome many;
    EXPECT_EQ(FcpdelMany(kOwner, views, &many.results), 0);
    many.names = Names();
    many.data = Data();
    many.index = Index();

    EXPECT_EQ(many.results, single.results);
    EXPECT_EQ(many.index, single.index);
    EXPECT_EQ(many.data, single.data) << "every slot, behind the count too";
    EXPECT_EQ(many.names, single.names);
    EXPECT_TRUE(messages.calls().empty());
    EXPECT_FALSE(home.exists("tavro/compfile.jnl"));
    ExpectConsistent();
    Fcpquit();
  }
};

TEST_F(DeleteManyCompare, ChosenCasesEndAsOneByOneDeletes) {
  const std::vector<std::string> nine = {"G", "B", "I", "A", "E", "H", "C", "F", "D"};
  struct Case {
    std::vector<std::string> catalogue;
    std::vector<std::string> deletes;
  } cases[] = {
      {nine, {"G"}},                                 // the first slot
      {nine, {"D"}},                                 // the last slot: only the count changes
      {nine, {"D", "F", "C"}},                       // the last slots, from the end down
      {nine, {"C", "F", "D"}},                       // the last slots, from below up
      {nine, {"G", "D"}},                            // first and last
      {nine, {"D", "G"}},                            // last and first
      {nine, {"B", "I", "B", "Z", "", "BB", "DDDDDDDDD", "I"}},  // repeated, absent, empty and long names
      {nine, {"A", "B", "C", "D", "E", "F", "G", "H", "I"}},    // every name
      {nine, {}},                                    // none
      {{"DUP", "X", "DUP", "", "DUP", ""}, {"DUP", "BADREC", "DUP", "DUP", "DUP", "BADREC"}},  // equal names
      {{"ONLY"}, {"ONLY", "ONLY"}},
  };
  for (const Case& c : cases) ExpectSameAsOneByOne(c.catalogue, c.deletes);
  ExpectSameAsOneByOne(nine, {"E", "D", "G"}, Record("STALE1") + Record("STALE2"));
}

TEST_F(DeleteManyCompare, RandomCataloguesEndAsOneByOneDeletes) {
  // Few distinct names, so that catalogues hold equal names and lists repeat them; small blocks,
  // so that the pass crosses them.
  std::mt19937 random(12);
  for (int run = 0; run < 40; ++run) {
    SetStoreBlockRecords(1 + static_cast<int>(random() % 5));
    const int size = 1 + static_cast<int>(random() % 60);
    std::vector<std::string> catalogue, deletes;
    auto name = [&] { return std::string(1, static_cast<char>('A' + random() % 20)) + std::to_string(random() % 3); };
    for (int i = 0; i < size; ++i) catalogue.push_back(name());
    const int count = static_cast<int>(random() % 30);
    for (int i = 0; i < count; ++i) deletes.push_back(name());
    ExpectSameAsOneByOne(catalogue, deletes, random() % 2 ? Record("STALE") : "");
  }
  SetStoreBlockRecords(0);
}

TEST_F(DeleteManyTest, TheJournalReachesTheDiskBeforeAnyRecordMovesAndTheCountDecides) {
  WriteCatalogue({"A", "B", "C", "D", "E", "F"});
  Open();
  FileLog log;
  std::vector<int> results;
  const std::string_view names[] = {"E", "B"};
  EXPECT_EQ(FcpdelMany(kOwner, names, &results), 0);
  EXPECT_EQ(results, (std::vector<int>{0, 0}));
  EXPECT_EQ(log.Runs(), (std::vector<std::string>{
                            "write compfile.jnl", "sync compfile.jnl", "sync folder",  // the intent, whole
                            "write compfile.gen",  // raised while readers are out, before anything moves
                            "write compfile.dat", "sync compfile.dat",                 // the moves
                            "write compfile.idx", "sync compfile.idx",                 // the count decides
                            "write compfile.jnl", "sync compfile.jnl",                 // the journal made void
                            "write compfile.gen"}));
  EXPECT_EQ(std::count(log.Changes().begin(), log.Changes().end(), "write compfile.dat"), 1) << "one pass";

  // Deleting the last records moves nothing: the count alone changes.
  FileLog last;
  const std::string_view lastTwo[] = {"F", "D"};
  EXPECT_EQ(FcpdelMany(kOwner, lastTwo, &results), 0);
  EXPECT_EQ(last.Runs(), (std::vector<std::string>{"write compfile.gen", "write compfile.idx", "sync compfile.idx", "write compfile.gen"}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
}

TEST_F(DeleteManyTest, AFailedPassPutsEverythingBack) {
  // Fail each read, write, positioning and flush of the pass in turn, once: it shows one message
  // and leaves the files and the table as they were, or, failing only once the smaller count is
  // on disk, is done and says nothing.
  SetStoreBlockRecords(2);
  const std::vector<std::string> names = {"G", "B", "I", "A", "E", "H", "C", "F", "D"};
  const std::string_view deletes[] = {"B", "Z", "H", "G", "B"};
  const FileCall kinds[] = {FileCall::Read, FileCall::Write, FileCall::Seek, FileCall::Sync};
  for (int kind = -1; kind < static_cast<int>(std::size(kinds)); ++kind) {
    for (long nth = 1;; ++nth) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " call " << nth);
      WriteCatalogue(names);
      Open();
      if (kind < 0) faults::FailMemoryRequest(nth); else faults::FailFileCall(kinds[kind], nth);
      std::vector<int> results;
      const int result = FcpdelMany(kOwner, deletes, &results);
      const bool fired = faults::FaultFired();
      faults::Reset();
      if (result == 0) {
        EXPECT_EQ(results, (std::vector<int>{0, 1, 0, 0, 1}));
        EXPECT_TRUE(messages.calls().empty());
        EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "D", "E", "F", "I"}));
        EXPECT_EQ(Index(), CountBytes(6));
      } else {
        EXPECT_EQ(results, (std::vector<int>{2, 1, 2, 2, 1}));
        ASSERT_EQ(messages.calls().size(), 1u);
        const std::string shown = messages.calls()[0].text;
        EXPECT_TRUE(shown == kFcp012 || shown == kFcp011 || shown == kFcp001 || shown == kInf015) << shown;
        EXPECT_EQ(Data(), Records(names));
        EXPECT_EQ(Index(), CountBytes(9));
        EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
      }
      messages.clear();
      ExpectConsistent();
      Fcpquit();
      if (!fired) break;
    }
  }
  SetStoreBlockRecords(0);
}

TEST_F(DeleteManyTest, AJournalLeftByACrashIsFinishedOrUndoneByTheCount) {
  // The journal of a pass is kept by failing the write that makes it void; then the files are put
  // as a crash could leave them: records moved all, half or not at all, the count old or new.
  SetStoreBlockRecords(2);
  const std::vector<std::string> names = {"G", "B", "I", "A", "E", "H", "C", "F", "D"};
  const std::string_view deletes[] = {"I", "C", "G"};
  const std::string before = Records(names);
  std::string after, journal;
  for (long nth = 1; journal.empty(); ++nth) {
    ASSERT_LT(nth, 100) << "no write leaves the journal behind";
    WriteCatalogue(names);
    Open();
    faults::FailFileCall(FileCall::Write, nth);
    const int result = FcpdelMany(kOwner, deletes, nullptr);
    faults::Reset();
    messages.clear();
    if (result == 0 && home.exists("tavro/compfile.jnl")) {
      journal = home.read("tavro/compfile.jnl");
      after = Data();
    }
    Fcpquit();
  }
  ASSERT_EQ(Index(), CountBytes(6));

  struct Case {
    std::string data;
    std::int32_t count;
    std::string expected;
  } cases[] = {
      {after, 9, before},                                          // moved, count old: undone
      {after.substr(0, 120) + before.substr(120), 9, before},      // half moved: undone
      {before, 6, after},                                          // count new: finished
      {before.substr(0, 60) + after.substr(60), 6, after},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    WriteFiles(c.data, CountBytes(c.count));
    home.write("tavro/compfile.jnl", journal);
    Open();
    EXPECT_EQ(Data(), c.expected);
    EXPECT_EQ(Fcpcount(), c.count);
    EXPECT_FALSE(home.exists("tavro/compfile.jnl"));
    ExpectConsistent();
    Fcpquit();
  }
  SetStoreBlockRecords(0);
}

}  // namespace
