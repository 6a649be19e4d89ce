// The Catalogue object itself, beside the Fcp calls: what it answers and that it shows nothing.

#include <string>
#include <vector>

#include "store/catalogue.h"
#include "platform/kernel/hostfiles.h"
#include "store/storemsg.h"
#include "tests/support/refusing_files.h"
#include "tests/store/store_fixture.h"

namespace {

// Opens catalogues on folders under the fixture's home and checks their answers against the bytes
// on disk and the message texts recorded by the fixture. SetUp makes two folders once the base
// set-up has run, so that two catalogues can be open side by side. Names go in through a batch
// that has to be ended and are looked up through Get, whose answer pairs a result with a status.
// Failures come from a fault armed ahead of the call under test and reset before later reads, from
// a refusing file table, or from another catalogue's write hold.
class CatalogueTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    home.mkdir("tavro");
    home.mkdir("other");
  }
  // The stored record of name in catalogue, through Get.
  static StoreAnswer<Lookup> Look(Catalogue& catalogue, const std::string& name) {
    // The record is local, so callers learn the answer and not what the record holds.
    recform rec = Rec(name, "", "");
    return catalogue.Get(&rec);
  }
  // Adds names to catalogue as one batch; how many its end made durable.
  static std::int32_t AddAll(Catalogue& catalogue, const std::vector<std::string>& names) {
    AddBatch batch(catalogue, static_cast<std::int64_t>(names.size()));
    for (const std::string& name : names) EXPECT_EQ(batch.Add(Rec(name)).result, Added::Added) << name;
    const StoreAnswer<std::int32_t> ended = batch.End();
    // An EXPECT, since gtest's ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(ended.status.ok());
    return ended.result;
  }
};

TEST_F(CatalogueTest, TwoCataloguesInOneProgramKeepTheirOwnFilesAndTables) {
  Catalogue first, second;
  ASSERT_TRUE(first.Open("C:\\tavro").ok());
  ASSERT_TRUE(second.Open("C:\\other").ok());
  EXPECT_EQ(AddAll(first, {"B", "A"}), 2);
  EXPECT_EQ(AddAll(second, {"C"}), 1);
  // A batch of one catalogue left open does not hold the other up.
  AddBatch open(first, 2);
  EXPECT_EQ(open.Add(Rec("D")).result, Added::Added);
  EXPECT_EQ(AddAll(second, {"E"}), 1);
  // One name was added though the batch was opened for 2: the result counts adds made, not the
  // number announced.
  EXPECT_EQ(open.End().result, 1);

  // Two from the first batch (B, A) and one from the batch held open (D).
  EXPECT_EQ(first.count(), 3);
  EXPECT_EQ(second.count(), 2);
  EXPECT_EQ(Look(first, "A").result, Lookup::Found);
  EXPECT_EQ(Look(first, "C").result, Lookup::Absent);
  EXPECT_EQ(Look(second, "C").result, Lookup::Found);
  EXPECT_EQ(Look(second, "A").result, Lookup::Absent);
  // Records lie in the order they were added, not by name: B stays ahead of A.
  EXPECT_EQ(home.read("tavro/compfile.dat"), Record("B") + Record("A") + Record("D"));
  EXPECT_EQ(home.read("other/compfile.dat"), Record("C") + Record("E"));
  EXPECT_EQ(home.read("other/compfile.idx"), CountBytes(2));

  // One goes, the other stays open and answers.
  EXPECT_EQ(first.Delete("A").result, Changed::Done);
  first.Close();
  EXPECT_EQ(Look(second, "E").result, Lookup::Found);
  EXPECT_EQ(Look(first, "B").result, Lookup::Failed) << "a closed catalogue answers nothing";
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(CatalogueTest, EachCatalogueGoesThroughTheHostFilesItWasHanded) {
  WriteCatalogue({"B", "A"});
  home.write("other/compfile.dat", Data());
  home.write("other/compfile.idx", Index());
  // Declared before the catalogue that gets its address, so it is destroyed after it.
  RefusingFiles unreadable("compfile.dat", EIO, RefusingFiles::Refused::Reads);
  Catalogue refused(&unreadable), plain;
  const StoreStatus failed = refused.Open("C:\\other");
  EXPECT_EQ(failed.message, UINT{kMsgReadData});
  // Shows that the failure came from this table and not from something else wrong with the folder.
  EXPECT_GT(unreadable.refused(), 0);
  EXPECT_EQ(&CurrentHostFiles(), &PosixHostFiles()) << "the table in use is put back";
  ASSERT_TRUE(plain.Open(kHome).ok());
  EXPECT_EQ(Look(plain, "A").result, Lookup::Found);
}

TEST_F(CatalogueTest, AbsentAndFailedAreDifferentAnswersAndNothingIsShown) {
  WriteCatalogue({"B", "D"});
  Catalogue catalogue;
  ASSERT_TRUE(catalogue.Open(kHome).ok());
  // With B and D stored, C falls between two names and is Absent, while E sorts behind the last
  // one and is PastEnd.
  struct Case {
    const char* name;
    Lookup expected;
  } cases[] = {{"B", Lookup::Found}, {"C", Lookup::Absent}, {"E", Lookup::PastEnd}};
  for (const Case& c : cases) EXPECT_EQ(Look(catalogue, c.name).result, c.expected) << c.name;

  // The record of D cannot be read: that is no "absent", and it tells why without a box.
  faults::FailFileCall(FileCall::Read, 1);
  const StoreAnswer<Lookup> failed = Look(catalogue, "D");
  faults::Reset();
  EXPECT_EQ(failed.result, Lookup::Failed);
  EXPECT_EQ(failed.status.message, UINT{kMsgReadData});
  // The same object goes on answering after the failed read, with no new Open.
  EXPECT_EQ(Look(catalogue, "C").result, Lookup::Absent);
  EXPECT_EQ(catalogue.Delete("C").result, Changed::Absent);
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(CatalogueTest, AnotherProgramsHoldIsBusyWithTheTextThatNamesTheFolder) {
  Catalogue writer, other;
  ASSERT_TRUE(writer.Open(kHome).ok());
  ASSERT_TRUE(writer.Hold(FcpAccess::Write).ok());
  // With no wait allowed, the Open below is refused while the hold lasts instead of waiting for
  // it.
  other.SetLockWait(0);
  const StoreStatus refused = other.Open(kHome);
  EXPECT_TRUE(refused.busy());
  // The reason travels in text here, since it has to name the folder; the message number stays 0.
  EXPECT_EQ(refused.message, 0u);
  EXPECT_NE(refused.text.find(home.host("tavro")), std::string::npos) << refused.text;
  writer.Release();
  // The writer is still open at this point: its hold kept the other out, not its being open.
  EXPECT_TRUE(other.Open(kHome).ok());
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(CatalogueTest, ABatchWhoseEndFailsSaysWhyAndCountsNoneOfItsAdds) {
  WriteCatalogue({"M"});
  Catalogue catalogue;
  ASSERT_TRUE(catalogue.Open(kHome).ok());
  faults::FailFileCall(FileCall::Sync, 1);
  // Declared outside the block, so the answer outlives the batch and the checks run after the
  // batch is destroyed.
  StoreAnswer<std::int32_t> ended;
  {
    AddBatch batch(catalogue, 3);
    // Each add still answers Added; the failed sync shows only when the batch ends.
    for (const char* name : {"A", "B", "C"}) EXPECT_EQ(batch.Add(Rec(name)).result, Added::Added);
    ended = batch.End();
  }
  faults::Reset();
  EXPECT_EQ(ended.result, 0);
  EXPECT_EQ(ended.status.message, UINT{kMsgWriteData});
  // Only M is left, in the object as in the index file below.
  EXPECT_EQ(catalogue.count(), 1);
  EXPECT_EQ(Look(catalogue, "A").result, Lookup::Absent);
  EXPECT_EQ(Index(), CountBytes(1));
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(CatalogueTest, AnAbsentNameIsAnAnswerAReadThatFailedIsAStatusAndOnlyTheFcpCallShowsIt) {
  WriteCatalogue({"B", "D"});
  Open();
  recform rec = Rec("A");
  StoreAnswer<Lookup> got = ProgramCatalogue().Get(&rec);
  // A sorts before the first stored name and is still Absent; PastEnd is for names behind the
  // last.
  EXPECT_EQ(got.result, Lookup::Absent);
  EXPECT_TRUE(got.status.ok()) << "an absent name is no failure";

  rec = Rec("B");
  faults::FailFileCall(FileCall::Read, 1);
  got = ProgramCatalogue().Get(&rec);
  faults::Reset();
  EXPECT_EQ(got.result, Lookup::Failed);
  EXPECT_TRUE(got.status.failed());
  EXPECT_EQ(got.status.message, UINT{kMsgReadData});
  EXPECT_TRUE(messages.texts().empty()) << "the core shows nothing";

  faults::FailFileCall(FileCall::Read, 1);
  EXPECT_EQ(Fcpget(kOwner, &rec), 1);
  faults::Reset();
  {
    const QuietMessages quiet;
    faults::FailFileCall(FileCall::Read, 1);
    EXPECT_EQ(Fcpget(kOwner, &rec), 1);
    faults::Reset();
  }
  // Three reads failed but one text was recorded: Get showed none, the first Fcpget showed its
  // own, and the second ran while quiet was alive.
  EXPECT_EQ(messages.texts(), std::vector<std::string>{kFcp012}) << "a failure kept quiet is not shown";
}

}  // namespace
