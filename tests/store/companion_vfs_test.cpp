// The companion store's VFS past 4 GB: SQLite writes and reads pages there, and each page's sum
// covers its place, so a page read back from the wrong place is damage.

#include "store/detail/companion_vfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "platform/kernel/faults.h"
#include "store/detail/page_checksum.h"
#include "tests/support/temp_home.h"

namespace {

constexpr std::int64_t kHoleEnd = 5LL << 30;
constexpr int kPageSize = 4096;

sqlite3* OpenThrough(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, CompanionVfsName()) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

int Exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

std::int64_t Number(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  std::int64_t value = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
    value = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  return value;
}

sqlite3_file* MainFile(sqlite3* db) {
  sqlite3_file* file = nullptr;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
  return file;
}

// Whether the file system takes a sparse file of kHoleEnd bytes: lengthens the file at path so.
bool Lengthen(const std::string& path) {
  std::error_code error;
  std::filesystem::resize_file(path, kHoleEnd, error);
  return !error;
}

// Says in the header of the database at path, lengthened with a hole of zero pages, that the
// pages reach the end of its file: the next page SQLite takes is the first past the hole.
bool CountTheHole(const std::string& path) {
  sqlite3* db = OpenThrough(path);
  if (!db) return false;
  sqlite3_file* file = MainFile(db);
  std::vector<unsigned char> page(kPageSize);
  bool ok = Exec(db, "BEGIN EXCLUSIVE") == SQLITE_OK && file->pMethods->xRead(file, page.data(), kPageSize, 0) == SQLITE_OK;
  const std::uint32_t pages = static_cast<std::uint32_t>(kHoleEnd / kPageSize);
  for (int i = 0; i < 4; ++i) page[28 + i] = static_cast<unsigned char>(pages >> (24 - 8 * i));
  // Written behind SQLite's back (the VFS seals it anew), and read by the next opening.
  ok = ok && file->pMethods->xWrite(file, page.data(), kPageSize, 0) == SQLITE_OK;
  Exec(db, "COMMIT");
  sqlite3_close(db);
  return ok;
}

class CompanionVfs : public ::testing::Test {
 protected:
  TempHome home;
  faults::Scope noFaults;
};

TEST_F(CompanionVfs, PagesPastFourGigabytesAreWrittenReadAndChecked) {
  ASSERT_NE(CompanionVfsName(), nullptr);
  const std::string path = home.host("compfile.db");
  sqlite3* db = OpenThrough(path);
  ASSERT_NE(db, nullptr);
  int reserved = kPageChecksumBytes;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved);
  ASSERT_EQ(Exec(db, "PRAGMA page_size = 4096; CREATE TABLE t(n INTEGER PRIMARY KEY, b BLOB)"), SQLITE_OK);
  sqlite3_close(db);
  if (!Lengthen(path)) GTEST_SKIP() << "this file system takes no file of 5 GB";
  ASSERT_TRUE(CountTheHole(path));

  db = OpenThrough(path);
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(Number(db, "PRAGMA page_count"), kHoleEnd / kPageSize);
  ASSERT_EQ(Exec(db, "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 40) "
                     "INSERT INTO t SELECT n, zeroblob(2000) || n FROM k"),
            SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);

  db = OpenThrough(path);
  ASSERT_NE(db, nullptr);
  EXPECT_GT(Number(db, "PRAGMA page_count"), kHoleEnd / kPageSize + 10) << "the rows went past the hole";
  EXPECT_EQ(Number(db, "SELECT count(*) FROM t WHERE b = zeroblob(2000) || n"), 40);

  // A page read from past 4 GB is checked by its sum, which covers its place.
  sqlite3_file* file = MainFile(db);
  std::vector<unsigned char> page(kPageSize);
  const std::int64_t last = (Number(db, "PRAGMA page_count") - 1) * kPageSize;
  ASSERT_EQ(Exec(db, "BEGIN EXCLUSIVE; SELECT count(*) FROM t"), SQLITE_OK);
  ASSERT_EQ(file->pMethods->xRead(file, page.data(), kPageSize, last), SQLITE_OK);
  EXPECT_TRUE(PageIsSealed(page.data(), kPageSize, last));
  EXPECT_FALSE(PageIsSealed(page.data(), kPageSize, last - (4LL << 30))) << "the sum tells 2^32 bytes apart";
  ASSERT_EQ(file->pMethods->xWrite(file, page.data(), kPageSize, last + kPageSize), SQLITE_OK);
  std::vector<unsigned char> moved(kPageSize);
  EXPECT_EQ(file->pMethods->xRead(file, moved.data(), kPageSize, last + kPageSize), SQLITE_OK)
      << "written at its new place, sealed for it";
  sqlite3_int64 size = 0;
  ASSERT_EQ(file->pMethods->xFileSize(file, &size), SQLITE_OK);
  EXPECT_EQ(size, last + 2 * kPageSize);
  ASSERT_EQ(file->pMethods->xTruncate(file, last + kPageSize), SQLITE_OK);
  ASSERT_EQ(file->pMethods->xFileSize(file, &size), SQLITE_OK);
  EXPECT_EQ(size, last + kPageSize);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

}  // namespace
