// What the whole catalogue's calls answer: a name that is not there is an answer with an ok
// status, and a companion store that fails under them is a failed status that carries its text
// and the system's errno; the calls themselves show nothing.

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/faults.h"
#include "platform/kernel/hostfiles.h"
#include "store/detail/cataloguelock.h"
#include "tests/store/full_catalogue_fixture.h"
#include "tests/support/refusing_files.h"

namespace {

using fullcat::AddResult;
using fullcat::CheckResult;
using fullcat::DeleteResult;

class FullCatalogueStatusTest : public FullCatalogueTest {
 protected:
  void SetUp() override {
    files.armed = false;
    FullCatalogueTest::SetUp();
    OpenBoth();
    ASSERT_EQ(AddAll({Named("PHOTO.JPG", 1), Named("Beach day.png", 2)}),
              (std::vector<AddResult>{AddResult::Added, AddResult::Added}));
    // Opened again under the seam, so that the companion store's file is one it knows.
    fullcat::Close();
    Fcpquit();
    OpenBoth();
  }
  void TearDown() override {
    files.armed = false;
    FullCatalogueTest::TearDown();
  }

  // Once armed, every read of compfile.db fails with EIO: a disk that goes bad under an open
  // catalogue.
  RefusingFiles files{"compfile.db", EIO, RefusingFiles::Refused::Reads};
  ScopedHostFiles seam{files};
};

// One call of each kind, asked about a name that is not catalogued: its status, and whether its
// answer says that the name is not there (absent), or failed.
struct Asked {
  const char* call;
  std::function<StoreStatuses()> status;
  std::function<bool()> absent;
  std::function<bool()> failed;
};

TEST_F(FullCatalogueStatusTest, ANameThatIsNotThereIsAnAnswerAndACompanionStoreThatFailsIsAStatus) {
  const names::Fingerprint print = Print(9);
  const std::string_view gone[] = {"Not there.jpeg"};
  const std::vector<fullcat::NewEntry> added = {Named("New long name.jpeg", 7)};
  fullcat::Found found;
  fullcat::CheckAnswer checked;
  fullcat::Answer<std::vector<fullcat::Entry>> listed;
  fullcat::Answer<std::vector<AddResult>> add;
  fullcat::Answer<std::vector<DeleteResult>> deleted;
  const Asked calls[] = {
      {"lookup", [&] { return (found = fullcat::Find("Not there.jpeg")).status; },
       [&] { return !found.entry; }, [&] { return !found.entry && found.failed(); }},
      {"check", [&] { return (checked = fullcat::Check("Not there.jpeg", print)).status; },
       [&] { return checked.result == CheckResult::Absent; }, [&] { return checked.result == CheckResult::Failed; }},
      // From past the last name: nothing to list. Failing, the 8.3 names are listed alone.
      {"list", [&] { return (listed = fullcat::List("zz", fullcat::Asked::Name, 10, fullcat::ListDetail::Names)).status; },
       [&] { return listed.result.empty(); }, [&] { return listed.result.empty(); }},
      {"add", [&] { return (add = fullcat::Add(added)).status; },
       [&] { return add.result == std::vector<AddResult>{AddResult::Added}; },
       [&] { return add.result == std::vector<AddResult>{AddResult::Failed}; }},
      {"delete", [&] { return (deleted = fullcat::Delete(gone)).status; },
       [&] { return deleted.result == std::vector<DeleteResult>{DeleteResult::NotCatalogued}; },
       [&] { return deleted.result == std::vector<DeleteResult>{DeleteResult::Failed}; }},
  };
  for (const Asked& asked : calls) {
    SCOPED_TRACE(asked.call);
    files.armed = false;
    const StoreStatuses fine = asked.status();
    EXPECT_TRUE(fine.ok()) << fine.first().text;
    EXPECT_TRUE(asked.absent());

    files.armed = true;
    const StoreStatuses failed = asked.status();
    files.armed = false;
    ASSERT_TRUE(failed.failed());
    EXPECT_TRUE(asked.failed());
    const StoreStatus& first = failed.first();
    EXPECT_FALSE(first.busy());
    EXPECT_EQ(first.message, 0u);
    EXPECT_EQ(first.text.rfind("The store of full names and fingerprints " + home.host("tavro/compfile.db"), 0), 0u)
        << first.text;
    EXPECT_NE(first.text.find("disk I/O error"), std::string::npos) << first.text;
    EXPECT_EQ(first.error, EIO);
  }
  EXPECT_TRUE(messages.calls().empty()) << "the calls show nothing themselves";

  // What was there before the failures still is.
  EXPECT_TRUE(fullcat::Find("Beach day.png").entry);
  EXPECT_TRUE(fullcat::Find("New long name.jpeg").entry);
}

// A call that meets failures of both stores gives each, in the order met, and the window's call
// shows exactly those, one message each.
TEST_F(FullCatalogueStatusTest, FailuresOfBothStoresAreEachToldInTurnAndShownSo) {
  faults::Scope scope;
  faults::FailFileCall(FileCall::Read, 1, /*persist=*/true);  // every read, of either store
  const fullcat::Answer<std::vector<fullcat::Entry>> listed = fullcat::List("", fullcat::Asked::Name, 10, fullcat::ListDetail::Records);
  faults::Reset();
  bool numbered = false, companion = false;
  for (const StoreStatus& status : listed.status.failures) {
    numbered = numbered || status.message != 0;
    companion = companion || status.text.find("compfile.db") != std::string::npos;
  }
  EXPECT_TRUE(numbered && companion) << listed.status.failures.size();
  EXPECT_TRUE(messages.calls().empty());

  faults::FailFileCall(FileCall::Read, 1, /*persist=*/true);
  fullcat::List(kOwner, "", fullcat::Asked::Name, 10, fullcat::ListDetail::Records);
  faults::Reset();
  ASSERT_EQ(messages.texts().size(), listed.status.failures.size());
  for (std::size_t i = 0; i < listed.status.failures.size(); ++i) {
    const StoreStatus& status = listed.status.failures[i];
    if (status.message != 0) {
      EXPECT_EQ(messages.texts()[i].rfind("FCP0", 0), 0u) << messages.texts()[i];
    } else {
      EXPECT_EQ(messages.texts()[i], status.text);
    }
  }
}

TEST_F(FullCatalogueStatusTest, TheWindowsCallShowsTheFailureItsCallMetOnceAndAnswersAsBefore) {
  files.armed = true;
  EXPECT_FALSE(fullcat::Find(kOwner, "Beach day.png"));
  files.armed = false;
  ASSERT_EQ(messages.texts().size(), 1u);
  EXPECT_NE(messages.texts()[0].find("disk I/O error"), std::string::npos) << messages.texts()[0];
  EXPECT_EQ(messages.calls()[0].owner, kOwner);
}

TEST_F(FullCatalogueStatusTest, ACatalogueThatAnotherProgramRewritesIsBusyForAStateAndEachCallWithinIt) {
  // Another program rewrites records in place, with readers kept out, until it is told to stop.
  int ready[2], stop[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(stop), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    alarm(60);
    CatalogueLock lock;
    if (!lock.Open(home.host("tavro")) || lock.Take(LockMode::Exclusive, 1000, nullptr) != CatalogueLock::Result::Taken ||
        lock.BeginRewrite(1000) != CatalogueLock::Result::Taken)
      _exit(1);
    char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    while (read(stop[0], &byte, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  FcpSetLockWait(0);
  {
    const fullcat::OneState state;
    EXPECT_TRUE(state.status().busy());
    const fullcat::Found found = fullcat::Find("PHOTO.JPG");
    EXPECT_FALSE(found.entry);
    ASSERT_TRUE(found.failed()) << "held is not absent";
    EXPECT_TRUE(found.status.first().busy());
  }
  ASSERT_EQ(write(stop[1], &byte, 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {ready[0], ready[1], stop[0], stop[1]}) close(fd);
  FcpSetLockWait(5000);
  const fullcat::OneRead read;
  EXPECT_TRUE(read.status().ok());
  EXPECT_TRUE(fullcat::Find("PHOTO.JPG").entry);
  EXPECT_TRUE(messages.calls().empty());
}

}  // namespace
