/*
 * Keeps JPEG thumbnails in an SQLite file, one row per content, keyed by size and the two halves
 * of the hash. Open has to succeed first: it checks what stands at the path, connects, verifies
 * the application id and, for a writer, sets up the table. Put and Drop then each run one write
 * transaction, while Get is a single read. The reason for a failure is left in error_. The keeping
 * switch is shared by the whole process, and no method of ThumbnailFile reads it.
 */
#include "store/thumbnails.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "store/detail/companion_vfs.h"
#include "store/detail/page_checksum.h"

namespace thumbs {
namespace {

constexpr int kApplicationId = 1414940744;  // "TV" "TH" in ASCII: a thumbnail file of ours
constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS thumbnail(size INTEGER NOT NULL, high INTEGER NOT NULL, low INTEGER NOT NULL,"
    " jpeg BLOB NOT NULL, PRIMARY KEY(size, high, low)) WITHOUT ROWID;";

bool keeping = true;

// SQLite integers are signed, so the bits are kept and only their reading changes: a value with
// all 64 bits set is stored as -1. Equality survives this but order does not, so keys may be
// matched, not compared by range.
sqlite3_int64 Signed(std::uint64_t value) { return std::bit_cast<sqlite3_int64>(value); }

// Prepares sql on db, runs it with the bindings that bind makes, and hands each row to row.
template <typename Bind, typename Row>
int Run(sqlite3* db, const char* sql, Bind bind, Row row) {
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (code != SQLITE_OK) return code;
  bind(statement);
  while ((code = sqlite3_step(statement)) == SQLITE_ROW) row(statement);
  // Finalizing comes after the last row call, so pointers that row takes from the statement must
  // not be kept beyond it.
  sqlite3_finalize(statement);
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

}  // namespace

std::string ThumbnailPath(const std::string& hostFolder) {
  return hostFolder.empty() ? std::string("compthmb.db") : hostFolder + "/compthmb.db";
}

void SetKeeping(bool keep) { keeping = keep; }
bool Keeping() { return keeping; }

ThumbnailFile::~ThumbnailFile() { Close(); }

void ThumbnailFile::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool ThumbnailFile::Fail(const char* what) {
  // Reads the connection's latest error, so it has to run before Close or a ROLLBACK replaces
  // that. After a failed open, db_ is null only when SQLite could not allocate the connection.
  error_ = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "no memory");
  return false;
}

bool ThumbnailFile::Open(const std::string& hostFolder, bool write) {
  Close();
  error_.clear();
  const std::string path = ThumbnailPath(hostFolder);
  struct stat info {};
  // lstat looks at a link itself, where stat would report on its target.
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      error_ = std::strerror(errno);
      return false;
    }
    // error_ stays empty here, which is how a caller tells a missing file from a refused one.
    if (!write) return false;  // no thumbnail was ever kept here
  } else if (S_ISLNK(info.st_mode)) {
    error_ = "it is a symbolic link";
    return false;
  } else if (!S_ISREG(info.st_mode)) {
    error_ = "it is not a plain file";
    return false;
  }
  // A reader that may write the file and its folder opens it so all the same (it never writes a
  // row), so that a journal that a killed writer left hot is rolled back instead of failing it.
  const bool mayWrite = write || (::access(path.c_str(), W_OK) == 0 &&
                                  ::access(hostFolder.empty() ? "." : hostFolder.c_str(), W_OK) == 0);
  // NOFOLLOW repeats the link check at the open itself, in case the path changed since lstat. Only
  // a writer gets CREATE, so a reader never brings an empty file into being.
  const int flags = SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE |
                    (mayWrite ? SQLITE_OPEN_READWRITE | (write ? SQLITE_OPEN_CREATE : 0) : SQLITE_OPEN_READONLY);
  if (sqlite3_open_v2(path.c_str(), &db_, flags, CompanionVfsName()) != SQLITE_OK) {
    Fail("cannot open it");
    Close();
    return false;
  }
  // A call that meets another program's lock retries for up to five seconds before it fails as
  // busy.
  sqlite3_busy_timeout(db_, 5000);
  // Bytes from a damaged or planted file must not be able to do more than fail a call.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);

  int id = -1, pages = -1;
  if (Run(db_, "PRAGMA application_id", [](sqlite3_stmt*) {},
          [&](sqlite3_stmt* row) { id = sqlite3_column_int(row, 0); }) != SQLITE_OK ||
      Run(db_, "PRAGMA page_count", [](sqlite3_stmt*) {},
          [&](sqlite3_stmt* row) { pages = sqlite3_column_int(row, 0); }) != SQLITE_OK) {
    Fail("cannot read it");
    Close();
    return false;
  }
  // A file with no pages is new and has no id yet, so only one with content is held to the id.
  if (pages > 0 && id != kApplicationId) {
    error_ = "it is not a thumbnail file of this program";
    Close();
    return false;
  }
  if (!write) return true;
  if (pages == 0) {
    // Each page keeps the VFS's checksum in bytes reserved at its end, as the companion store's do.
    int wanted = kPageChecksumBytes;
    // The reserve has to be set before the first page is written, since it is part of the page
    // layout.
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_RESERVE_BYTES, &wanted);
  }
  // The journal mode and sync level belong to the connection, so every writing open sets them
  // again. The id is written before the table: if a kill falls between the two, the file still
  // passes the id check and the next writing open adds the table.
  const std::string setup = std::string("PRAGMA journal_mode = PERSIST; PRAGMA journal_size_limit = 28;"
                                        " PRAGMA synchronous = FULL; PRAGMA application_id = ") +
                            std::to_string(kApplicationId) + ";" + kSchema;
  if (sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail("cannot set it up");
    Close();
    return false;
  }
  return true;
}

bool ThumbnailFile::Put(std::span<const Thumbnail> thumbnails) {
  if (!db_) {
    // The reason left by a failed Open is more useful than this one, so it is kept.
    if (error_.empty()) error_ = "it is not open";
    return false;
  }
  // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not halfway
  // through the batch.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail("cannot write it");
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO thumbnail(size, high, low, jpeg) VALUES(?, ?, ?, ?)", -1,
                         &insert, nullptr) != SQLITE_OK) {
    Fail("cannot write it");
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  bool written = true;
  for (const Thumbnail& thumbnail : thumbnails) {
    // A skipped thumbnail does not fail the batch. The limit itself, 65536 bytes, is still
    // accepted, and it keeps the size well within the int that the bind takes.
    if (thumbnail.jpeg.empty() || thumbnail.jpeg.size() > kMostThumbnailBytes) continue;
    sqlite3_bind_int64(insert, 1, Signed(thumbnail.of.size));
    sqlite3_bind_int64(insert, 2, Signed(thumbnail.of.hash.high));
    sqlite3_bind_int64(insert, 3, Signed(thumbnail.of.hash.low));
    // STATIC means SQLite makes no copy: the bytes must stay put until the step is done, which the
    // caller's span ensures.
    sqlite3_bind_blob(insert, 4, thumbnail.jpeg.data(), static_cast<int>(thumbnail.jpeg.size()), SQLITE_STATIC);
    written = sqlite3_step(insert) == SQLITE_DONE;
    // A statement has to be reset before it can be bound again for the next thumbnail.
    sqlite3_reset(insert);
    if (!written) break;
  }
  sqlite3_finalize(insert);
  if (written && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  // A COMMIT that fails can leave the transaction open, so this path also rolls back, after the
  // message has been taken.
  Fail("cannot write it");
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

int ThumbnailFile::Drop(std::span<const names::Fingerprint> contents, const std::function<bool(std::size_t i)>& gone) {
  if (!db_) {
    if (error_.empty()) error_ = "it is not open";
    return -1;
  }
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail("cannot write it");
    return -1;
  }
  sqlite3_stmt* remove = nullptr;
  if (sqlite3_prepare_v2(db_, "DELETE FROM thumbnail WHERE size = ? AND high = ? AND low = ?", -1, &remove,
                         nullptr) != SQLITE_OK) {
    Fail("cannot write it");
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return -1;
  }
  int removed = 0;
  bool written = true;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    // Runs inside the write transaction, so a slow gone keeps other writers waiting.
    if (!gone(i)) continue;
    const names::Fingerprint& content = contents[i];
    sqlite3_bind_int64(remove, 1, Signed(content.size));
    sqlite3_bind_int64(remove, 2, Signed(content.hash.high));
    sqlite3_bind_int64(remove, 3, Signed(content.hash.low));
    written = sqlite3_step(remove) == SQLITE_DONE;
    // The key is unique, so each delete adds 0 or 1: content listed twice counts once, and content
    // without a thumbnail adds nothing.
    removed += sqlite3_changes(db_);
    sqlite3_reset(remove);
    if (!written) break;
  }
  sqlite3_finalize(remove);
  // Zero is a success that found nothing to remove; only -1 means failure.
  if (written && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return removed;
  Fail("cannot write it");
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return -1;
}

std::optional<std::vector<std::uint8_t>> ThumbnailFile::Get(const names::Fingerprint& content) {
  if (!db_) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> found;
  const int code = Run(
      db_, "SELECT jpeg FROM thumbnail WHERE size = ? AND high = ? AND low = ?",
      [&](sqlite3_stmt* statement) {
        sqlite3_bind_int64(statement, 1, Signed(content.size));
        sqlite3_bind_int64(statement, 2, Signed(content.hash.high));
        sqlite3_bind_int64(statement, 3, Signed(content.hash.low));
      },
      [&](sqlite3_stmt* row) {
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(row, 0));
        // The blob belongs to the statement and goes with the next step, so its bytes are copied
        // out here. The full key matches at most one row.
        found.emplace(bytes, bytes + sqlite3_column_bytes(row, 0));
      });
  // A row already copied is dropped if the statement then ends in an error.
  if (code != SQLITE_OK) {
    Fail("cannot read it");
    return std::nullopt;
  }
  return found;
}

}  // namespace thumbs
