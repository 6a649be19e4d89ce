// The checksums of the companion store's pages: a store made before pages had them is read as it
// is and converted by its first writer, whole or not at all whatever stops the conversion; after
// it, a flipped bit is damage, never an answer.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/kernel/faults.h"
#include "store/detail/companion.h"
#include "tests/support/crash_files.h"
#include "tests/support/temp_home.h"

namespace {

using companion::Kind;
using companion::OpenStatus;
using companion::Row;

constexpr int kRows = 400;  // several pages of rows and of the index by content

std::vector<Row> ManyRows() {
  std::vector<Row> rows;
  for (int i = 0; i < kRows; ++i) {
    const std::uint64_t content = 1000 + i;
    rows.push_back(Row{Kind::FullName, "a picture name " + std::to_string(i), "A Picture Name " + std::to_string(i), "jpg",
                       "12/25/26", names::Fingerprint{content, 7, {content, ~content}}});
  }
  return rows;
}

// Every row, as text; empty with the error when the store cannot be read.
std::string Everything(const std::string& path) {
  companion::Store store;
  if (store.Open(path, false, false, 0) != OpenStatus::Opened) return "refused: " + store.Error();
  std::vector<Row> rows;
  if (!store.ListFrom(Kind::FullName, "", kRows + 1, &rows)) return "failed: " + store.Error();
  std::string text;
  for (const Row& row : rows) {
    text += row.key + "|" + row.name + "|" + row.date + "|" + std::to_string(row.fingerprint->hash.low) + "\n";
  }
  return text;
}

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

// A store as an earlier version made it, its pages reserving nothing: the same tables and rows,
// copied by SQLite's own VFS into a new file.
void WriteUnsealedCopy(const std::string& from, const std::string& to) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(to.c_str(), &db), SQLITE_OK);
  Exec(db, "ATTACH '" + from + "' AS made");
  sqlite3_stmt* schema = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT sql FROM made.sqlite_schema WHERE sql IS NOT NULL ORDER BY type DESC", -1,
                               &schema, nullptr),
            SQLITE_OK);
  std::vector<std::string> statements;
  while (sqlite3_step(schema) == SQLITE_ROW) statements.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(schema, 0)));
  sqlite3_finalize(schema);
  for (const std::string& sql : statements) Exec(db, sql);
  Exec(db, "INSERT INTO entries SELECT * FROM made.entries; INSERT INTO state SELECT * FROM made.state;"
           "PRAGMA application_id = 1414943299; PRAGMA user_version = " + std::to_string(companion::kSchemaVersion) +
               "; DETACH made");
  sqlite3_close(db);
}

class PageChecksums : public ::testing::Test {
 protected:
  void SetUp() override {
    companion::Store store;
    ASSERT_EQ(store.Open(home.host("sealed.db"), true, true, 0), OpenStatus::Opened);
    const std::vector<Row> rows = ManyRows();
    ASSERT_TRUE(store.Apply({.insert = rows})) << store.Error();
    store.Close();
    sound = Everything(home.host("sealed.db"));
    ASSERT_EQ(std::count(sound.begin(), sound.end(), '\n'), kRows);
    WriteUnsealedCopy(home.host("sealed.db"), home.host("old.db"));
    old = home.read("old.db");
    ASSERT_EQ(old[20], 0) << "no bytes reserved";
  }

  TempHome home;
  faults::Scope noFaults;
  std::string sound, old;
};

TEST_F(PageChecksums, AnOldStoreIsReadAsItIsAndConvertedOnceByItsFirstWriter) {
  const std::string path = home.host("compfile.db");
  home.write("compfile.db", old);
  EXPECT_EQ(Everything(path), sound);
  EXPECT_EQ(home.read("compfile.db"), old) << "a reader changes nothing";
  {
    companion::Store writer;
    ASSERT_EQ(writer.Open(path, true, false, 0), OpenStatus::Opened) << writer.Error();
  }
  const std::string converted = home.read("compfile.db");
  EXPECT_EQ(converted[20], 8);
  EXPECT_EQ(Everything(path), sound);
  {
    companion::Store writer;  // a second writer finds nothing to do
    ASSERT_EQ(writer.Open(path, true, false, 0), OpenStatus::Opened);
  }
  EXPECT_EQ(home.read("compfile.db"), converted);
  // A flip in a row's name is now damage.
  std::string damaged = converted;
  const std::size_t name = converted.find("A Picture Name 200");
  ASSERT_NE(name, std::string::npos);
  damaged[name + 3] ^= 0x10;
  home.write("compfile.db", damaged);
  EXPECT_EQ(Everything(path).rfind("failed: it is damaged", 0), 0u) << Everything(path);
}

TEST_F(PageChecksums, AConversionThatFailsOrIsCutShortLeavesEveryRowAsItWas) {
  // The conversion rewrites every page through the journal; undoing it writes the old pages back,
  // whose last bytes are rows, not sums. A write that fails, and the power going at each change.
  const std::string path = home.host("compfile.db");
  long failures = 0, cuts = 0;
  for (long nth = 1;; ++nth) {
    SCOPED_TRACE(testing::Message() << "write " << nth << " fails");
    home.write("compfile.db", old);
    faults::FailFileCall(FileCall::Write, nth);
    {
      companion::Store writer;
      writer.Open(path, true, false, 0);
    }
    const bool fired = faults::FaultFired();
    faults::Reset();
    EXPECT_EQ(Everything(path), sound);
    if (!fired) break;
    ++failures;
  }
  for (long after = 0;; ++after) {
    SCOPED_TRACE(testing::Message() << "power cut after change " << after);
    home.write("compfile.db", old);
    bool crashed = false;
    {
      CrashFiles disk(after);
      {
        companion::Store writer;
        writer.Open(path, true, false, 0);
      }
      crashed = disk.crashed();
      // What reached the journal stays, what reached the database is lost: the hottest journal.
      disk.Reboot([](const CrashFiles::Pending& change) { return change.file != "compfile.db"; });
    }
    {
      companion::Store writer;  // rolls the journal back, and converts anew
      ASSERT_EQ(writer.Open(path, true, false, 0), OpenStatus::Opened) << writer.Error();
    }
    EXPECT_EQ(Everything(path), sound);
    if (!crashed) break;
    ++cuts;
  }
  EXPECT_GT(failures, 2);
  EXPECT_GT(cuts, 2);
}

TEST_F(PageChecksums, DamageToAJournalThatIsPlayedBackShowsAtTheNextRead) {
  // The pages a journal holds are copies with their sums; played back after a crash, they are
  // written as they are, so that a bit flipped in the journal meanwhile fails the page's next read.
  const std::string path = home.host("compfile.db");
  // The last crash that leaves the journal is the one after it was made whole and flushed.
  std::string journal;
  for (long after = 0;; ++after) {
    ASSERT_LT(after, 500);
    home.write("compfile.db", home.read("sealed.db"));
    std::vector<std::string> keys;
    for (int i = 100; i < 200; ++i) keys.push_back("a picture name " + std::to_string(i));
    CrashFiles disk(after);
    {
      companion::Store writer;
      if (writer.Open(path, true, false, 0) == OpenStatus::Opened) writer.Apply({.remove_full = keys});
    }
    const bool crashed = disk.crashed();
    disk.Reboot([](const CrashFiles::Pending& change) { return change.file != "compfile.db"; });
    const std::string left = home.exists("compfile.db-journal") ? home.read("compfile.db-journal") : "";
    // Hot: its header whole (the magic number, and a count of pages that is not 0) and the pages in it.
    const bool hot = left.size() > 12 && left.compare(0, 8, "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7") == 0 &&
                     left.compare(8, 4, std::string(4, '\0')) != 0;
    if (hot && left.find("A Picture Name 150") != std::string::npos) journal = left;
    if (!crashed) break;
  }
  ASSERT_FALSE(journal.empty()) << "no crash leaves a journal of the change";
  const std::string before = home.read("compfile.db");
  int damaged = 0;
  for (std::size_t at = journal.find("A Picture Name 1"); at != std::string::npos && at < journal.size();
       at = journal.find("A Picture Name 1", at + 97)) {
    SCOPED_TRACE(testing::Message() << "journal byte " << at + 16);
    home.write("compfile.db", before);
    std::string flipped = journal;
    flipped[at + 16] ^= 0x01;
    home.write("compfile.db-journal", flipped);
    {
      companion::Store writer;  // rolls the journal back
      writer.Open(path, true, false, 0);
    }
    const std::string answer = Everything(path);
    if (answer != sound) {
      EXPECT_NE(answer.find("damaged"), std::string::npos) << answer.substr(0, 200);
      ++damaged;
    }
  }
  EXPECT_GT(damaged, 0);
}

}  // namespace
