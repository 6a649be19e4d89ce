// The companion store on its own: rows of both kinds kept, found, listed and removed; the mark of
// unconfirmed fingerprints; what it refuses to open.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/kernel/faults.h"
#include "store/detail/companion.h"
#include "store/detail/companion_vfs.h"
#include "tests/support/crash_files.h"
#include "tests/support/temp_home.h"

namespace {

using companion::Kind;
using companion::OpenStatus;
using companion::Row;

names::Fingerprint Print(std::uint64_t content) {
  // The high bit set in both halves: SQLite keeps them signed, and they must come back as given.
  return {content, -5, {0x8000000000000000ull | content, ~content}};
}

Row FullRow(const std::string& key, std::optional<std::uint64_t> content) {
  Row row{Kind::FullName, key, key + " as spelt", "", "12/22/26", std::nullopt};
  if (content) row.fingerprint = Print(*content);
  return row;
}

Row EightThreeRow(const std::string& picid, std::uint64_t content) {
  return Row{Kind::EightThreeFingerprint, picid, picid + ".jpg", "JPG", "12/22/26", Print(content)};
}

std::vector<std::string> KeysOf(const std::vector<Row>& rows) {
  std::vector<std::string> keys;
  for (const Row& row : rows) keys.push_back(row.key);
  return keys;
}

TEST(CompanionStore, KeepsRowsOfBothKindsApartAndFindsThemByKeyAndByContent) {
  TempHome home;
  const std::string path = home.host("compfile.db");
  companion::Store store;
  EXPECT_EQ(store.Open(path, false, false, 0), OpenStatus::Missing) << "a reader creates nothing";
  EXPECT_FALSE(home.exists("compfile.db"));
  ASSERT_EQ(store.Open(path, true, true, 0), OpenStatus::Opened) << store.Error();

  const std::string nul_key("b\0png", 5);
  const std::vector<Row> rows = {FullRow(nul_key, 1), FullRow("a", std::nullopt), FullRow("c", 2),
                                 EightThreeRow("PHOTO", 1), EightThreeRow("a", 3)};
  std::vector<bool> inserted;
  ASSERT_TRUE(store.Apply({.insert = rows, .unconfirmed = true}, &inserted)) << store.Error();
  EXPECT_EQ(inserted, std::vector<bool>(5, true));
  const std::vector<Row> again = {FullRow("a", 9), FullRow("d", 4)};
  ASSERT_TRUE(store.Apply({.insert = again}, &inserted));
  EXPECT_EQ(inserted, (std::vector<bool>{false, true})) << "a taken key is left as it is";

  for (int round = 0; round < 2; ++round) {
    Row row;
    ASSERT_TRUE(store.Get(Kind::FullName, nul_key, &row));
    EXPECT_EQ(row.name, nul_key + " as spelt");
    EXPECT_EQ(row.fingerprint, Print(1));
    ASSERT_TRUE(store.Get(Kind::FullName, "a", &row));
    EXPECT_FALSE(row.fingerprint);
    ASSERT_TRUE(store.Get(Kind::EightThreeFingerprint, "a", &row));
    EXPECT_EQ(row.ext, "JPG");
    EXPECT_EQ(row.fingerprint, Print(3));
    EXPECT_FALSE(store.Get(Kind::EightThreeFingerprint, "c", &row));
    EXPECT_TRUE(store.Error().empty());

    std::vector<Row> found;
    ASSERT_TRUE(store.ByContent(Print(1).size, Print(1).hash, &found));
    EXPECT_EQ(KeysOf(found), (std::vector<std::string>{"PHOTO", nul_key})) << "8.3 first, then full names";
    ASSERT_TRUE(store.ListFrom(Kind::FullName, "b", 2, &found));
    EXPECT_EQ(KeysOf(found), (std::vector<std::string>{nul_key, "c"}));
    EXPECT_EQ(store.Count(Kind::FullName), 4);
    bool unconfirmed = false;
    ASSERT_TRUE(store.Unconfirmed(&unconfirmed));
    EXPECT_TRUE(unconfirmed);
    ASSERT_EQ(store.Open(path, round == 0, false, 0), OpenStatus::Opened);
  }

  ASSERT_EQ(store.Open(path, true, false, 0), OpenStatus::Opened);
  const std::vector<std::string> picids = {"PHOTO", "nothing"};
  const std::vector<std::string> full = {"c"};
  ASSERT_TRUE(store.Apply({.remove_eight_three = picids, .remove_full = full, .unconfirmed = false}));
  std::vector<std::string> keys;
  ASSERT_TRUE(store.Keys(Kind::EightThreeFingerprint, &keys));
  EXPECT_EQ(keys, std::vector<std::string>{"a"});
  ASSERT_TRUE(store.Keys(Kind::FullName, &keys));
  EXPECT_EQ(keys, (std::vector<std::string>{"a", nul_key, "d"}));
  bool unconfirmed = true;
  ASSERT_TRUE(store.Unconfirmed(&unconfirmed));
  EXPECT_FALSE(unconfirmed);
}

TEST(CompanionStore, AReaderChangesNothingAndAReplacedFileTakesNoWrites) {
  TempHome home;
  const std::string path = home.host("compfile.db");
  companion::Store store;
  ASSERT_EQ(store.Open(path, true, true, 0), OpenStatus::Opened);
  const std::vector<Row> one = {FullRow("a", 1)};
  ASSERT_TRUE(store.Apply({.insert = one}));

  companion::Store reader;
  ASSERT_EQ(reader.Open(path, false, false, 0), OpenStatus::Opened);
  EXPECT_FALSE(reader.Apply({.insert = one}));
  EXPECT_EQ(reader.Error(), "it may only be read");

  std::filesystem::rename(path, home.host("moved.db"));
  home.write("compfile.db", "");
  EXPECT_FALSE(store.Apply({.insert = one}));
  EXPECT_EQ(store.Error(), "it was removed or replaced while the catalogue was open");
}

TEST(CompanionStore, WritersThatFindItMissingAtOnceMakeItOnceAndAllOpenIt) {
  // Programs that each find no tables, then wait for the lock to make them: all but the first must
  // find them made when their turn comes. They start together when the gate's pipe is closed.
  constexpr int kWriters = 16;
  for (int round = 0; round < 10; ++round) {
    TempHome home;
    const std::string path = home.host("compfile.db");
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> writers;
    for (int i = 0; i < kWriters; ++i) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(gate[1]);
        char byte;
        while (read(gate[0], &byte, 1) < 0 && errno == EINTR) {
        }
        companion::Store store;
        if (store.Open(path, true, true, 5000) != OpenStatus::Opened) {
          home.write("error" + std::to_string(i), store.Error());
          _exit(1);
        }
        _exit(store.Apply({.insert = std::vector<Row>{FullRow(std::to_string(i), i)}}) ? 0 : 2);
      }
      writers.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);
    for (int i = 0; i < kWriters; ++i) {
      int status = 0;
      ASSERT_EQ(waitpid(writers[i], &status, 0), writers[i]);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "round " << round << ", writer " << i << ": " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << " "
          << (std::filesystem::exists(home.host("error" + std::to_string(i))) ? home.read("error" + std::to_string(i)) : "");
    }
    companion::Store reader;
    ASSERT_EQ(reader.Open(path, false, false, 0), OpenStatus::Opened);
    EXPECT_EQ(reader.Count(Kind::FullName), kWriters);
  }
}

TEST(CompanionStore, AReaderAfterAWriterStoppedInMidCommitRollsItsJournalBackAndReads) {
  // The power goes at each change of a commit; the disk keeps what went to the journal and none
  // of what went to the database, so that the journal is as hot as a stop can leave it. Only a
  // program that may write can roll it back: a reader that may does so, and reads.
  long cuts = 0;
  for (long after = 0;; ++after) {
    SCOPED_TRACE(testing::Message() << "power cut after change " << after);
    TempHome home;
    const std::string path = home.host("compfile.db");
    {
      companion::Store writer;
      ASSERT_EQ(writer.Open(path, true, true, 0), OpenStatus::Opened);
      ASSERT_TRUE(writer.Apply({.insert = std::vector<Row>{FullRow("a", 1)}}));
    }
    bool crashed = false;
    {
      CrashFiles disk(after);
      companion::Store writer;
      if (writer.Open(path, true, false, 0) == OpenStatus::Opened) writer.Apply({.insert = std::vector<Row>{FullRow("b", 2)}});
      crashed = disk.crashed();
      writer.Close();
      disk.Reboot([](const CrashFiles::Pending& change) { return change.file != "compfile.db"; });
    }
    companion::Store reader;
    ASSERT_EQ(reader.Open(path, false, false, 0), OpenStatus::Opened) << reader.Error();
    Row row;
    EXPECT_TRUE(reader.Get(Kind::FullName, "a", &row));
    if (!crashed) break;
    ++cuts;
  }
  EXPECT_GT(cuts, 2);
}

TEST(CompanionStore, ABatchLargerThanTheStoreLeavesItsIndexByContentWholeAndSound) {
  TempHome home;
  const std::string path = home.host("compfile.db");
  companion::Store store;
  ASSERT_EQ(store.Open(path, true, true, 0), OpenStatus::Opened);
  // Large enough to be made without the index and to have it made anew; then one that is not.
  for (const std::uint64_t first : {std::uint64_t{0}, std::uint64_t{100000}}) {
    std::vector<Row> rows;
    const std::uint64_t count = first == 0 ? 70000 : 10;
    for (std::uint64_t i = first; i < first + count; ++i) rows.push_back(FullRow("name " + std::to_string(i), i));
    ASSERT_TRUE(store.Apply({.insert = rows})) << store.Error();
  }
  for (const std::uint64_t content : {0, 4711, 69999, 100009}) {
    std::vector<Row> found;
    ASSERT_TRUE(store.ByContent(Print(content).size, Print(content).hash, &found));
    EXPECT_EQ(KeysOf(found), std::vector<std::string>{"name " + std::to_string(content)});
  }
  store.Close();

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::string answers;
  auto collect = [](void* out, int, char** values, char**) {
    *static_cast<std::string*>(out) += std::string(values[0] ? values[0] : "") + ";";
    return 0;
  };
  EXPECT_EQ(sqlite3_exec(db, "SELECT name FROM sqlite_schema WHERE type = 'index' AND name = 'entries_by_content';"
                             "PRAGMA integrity_check",
                         collect, &answers, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(answers, "entries_by_content;ok;");
}

// The number of full names is kept by the writer that changes them; a change by a program that
// does not keep it (plain SQL through the store's file layer here) makes readers count again.
TEST(CompanionStore, TheKeptNumberOfFullNamesFollowsEveryChangeAndACommitThatDidNotKeepItIsNotBelieved) {
  TempHome home;
  const std::string path = home.host("compfile.db");
  companion::Store store;
  ASSERT_EQ(store.Open(path, true, true, 0), OpenStatus::Opened);
  auto kept = [&] {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string value;
    sqlite3_exec(
        db, "SELECT value FROM state WHERE name = 'full_names'",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) = values[0] ? values[0] : "";
          return 0;
        },
        &value, nullptr);
    sqlite3_close(db);
    return value;
  };
  const std::vector<Row> rows = {FullRow("a", 1), FullRow("b", std::nullopt), EightThreeRow("PHOTO", 2),
                                 FullRow("a", 3)};
  ASSERT_TRUE(store.Apply({.insert = rows})) << store.Error();
  EXPECT_EQ(kept(), "2") << "a taken key and an 8.3 fingerprint are not counted";
  const std::vector<std::string> gone = {"b", "never there"};
  ASSERT_TRUE(store.Apply({.remove_full = gone}));
  EXPECT_EQ(kept(), "1");

  companion::Store reader;
  ASSERT_EQ(reader.Open(path, false, false, 0), OpenStatus::Opened);
  EXPECT_EQ(reader.Count(Kind::FullName), 1);

  // Two rows more, and the number left as it was: only the counter of the file tells. They go
  // through the store's own file layer, which keeps every page's checksum, as a build that keeps
  // the checksums but not the number would write them.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, CompanionVfsName()), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO entries(kind, key, name, ext, date) VALUES(1, x'63', x'63', x'', x'30'),"
                             " (1, x'64', x'64', x'', x'30')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(kept(), "1");
  EXPECT_EQ(reader.Count(Kind::FullName), 3);
  ASSERT_TRUE(store.Apply({.remove_eight_three = std::vector<std::string>{"PHOTO"}}));
  EXPECT_EQ(kept(), "3") << "the next writer counts them once and keeps the number again";
  EXPECT_EQ(reader.Count(Kind::FullName), 3);
}

}  // namespace

namespace {

// The rows of a few looks are read by seeks: a look-up that scans an index instead reads every
// page of it, which at ten million pictures is most of a second for each look.
TEST(CompanionStore, RowsAreReadByTheirLooksWithAFewReadsOfTheFile) {
  TempHome home;
  const std::string path = home.host("compfile.db");
  std::vector<Row> rows;
  for (std::uint64_t i = 0; i < 20000; ++i) {
    Row row = FullRow("picture " + std::to_string(i), i + 1);
    row.picture.perceptual = (i + 1) * 0x9E3779B97F4A7C15ull;
    rows.push_back(row);
  }
  {
    companion::Store store;
    ASSERT_EQ(store.Open(path, true, true, 0), OpenStatus::Opened) << store.Error();
    ASSERT_TRUE(store.Apply({.insert = rows})) << store.Error();
  }
  companion::Store store;
  ASSERT_EQ(store.Open(path, false, false, 0), OpenStatus::Opened) << store.Error();
  const std::uint64_t look = *rows[1234].picture.perceptual;
  const fullcat::LookalikeQuery query{{look ^ 1, ~look, ~look, ~look}};
  std::vector<Row> found;
  std::vector<int> distances;
  const faults::Scope counting;
  ASSERT_TRUE(store.ByLooks(std::vector<std::uint64_t>{look}, query, &found, &distances)) << store.Error();
  EXPECT_EQ(KeysOf(found), std::vector<std::string>{"picture 1234"});
  EXPECT_EQ(distances, std::vector<int>{1});
  EXPECT_LT(faults::FileCallsMade(FileCall::Read), 30);
}

}  // namespace
