#include "store/detail/companion.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <numeric>
#include <random>
#include <thread>

#include "platform/kernel/clock.h"
#include "store/detail/cataloguelock.h"
#include "store/detail/companion_vfs.h"
#include "store/detail/page_checksum.h"

namespace companion {
namespace {

constexpr char kSchema[] =
    "CREATE TABLE entries("
    " kind INTEGER NOT NULL, key BLOB NOT NULL, name BLOB NOT NULL, ext BLOB NOT NULL,"
    " date BLOB NOT NULL, size INTEGER, mtime_ns INTEGER, hash_high INTEGER, hash_low INTEGER,"
    " image_high INTEGER, image_low INTEGER, perceptual INTEGER, taken BLOB,"
    " PRIMARY KEY(kind, key)) WITHOUT ROWID;"
    "CREATE INDEX entries_by_content ON entries(hash_high, hash_low) WHERE hash_high IS NOT NULL;"  // kIndex
    "CREATE TABLE state(name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;";
// What schema 2 has that schema 1 had not: the picture keys and their indexes. Each index of a
// block of the perceptual fingerprint holds the whole fingerprint too, so that a look-alike query
// verifies its candidates in the index and reads the rows of the matches only.
constexpr char kPictureIndexes[] =
    "CREATE INDEX entries_by_image ON entries(image_high, image_low) WHERE image_high IS NOT NULL;"
    "CREATE INDEX entries_by_look0 ON entries((perceptual & 2097151), perceptual) WHERE perceptual IS NOT NULL;"
    "CREATE INDEX entries_by_look1 ON entries(((perceptual >> 21) & 2097151), perceptual) WHERE perceptual IS NOT NULL;"
    "CREATE INDEX entries_by_look2 ON entries(((perceptual >> 42) & 4194303), perceptual) WHERE perceptual IS NOT NULL;";
constexpr char kPictureColumns[] =
    "ALTER TABLE entries ADD COLUMN image_high INTEGER;"
    "ALTER TABLE entries ADD COLUMN image_low INTEGER;"
    "ALTER TABLE entries ADD COLUMN perceptual INTEGER;"
    "ALTER TABLE entries ADD COLUMN taken BLOB;";
constexpr char kMarks[] =
    "PRAGMA application_id = 1414943299;"  // kApplicationId
    "PRAGMA user_version = 2;";             // kSchemaVersion
static_assert(kApplicationId == 1414943299 && kSchemaVersion == 2);

// The blocks of the perceptual fingerprint that its indexes are made of: the low 21 bits, the
// next 21 and the high 22. Two fingerprints within 8 bits differ in at most 2 bits of one block.
struct LookBlock {
  int shift;
  std::uint64_t mask;
  int bits;
};
constexpr LookBlock kLookBlocks[] = {{0, 2097151, 21}, {21, 2097151, 21}, {42, 4194303, 22}};
constexpr const char* kLookExpressions[] = {"(perceptual & 2097151)", "((perceptual >> 21) & 2097151)",
                                            "((perceptual >> 42) & 4194303)"};

constexpr char kIndex[] =
    "CREATE INDEX entries_by_content ON entries(hash_high, hash_low) WHERE hash_high IS NOT NULL";
constexpr char kCacheSize[] = "PRAGMA cache_size = -16384";  // KiB: 16 MiB
constexpr std::size_t kLargeBatchRows = 65536;
std::size_t large_batch_rows = kLargeBatchRows;

constexpr char kColumns[] =
    "kind, key, name, ext, date, size, mtime_ns, hash_high, hash_low, image_high, image_low, perceptual, taken";
// A store of schema 1 has no picture keys: its rows read as having none.
constexpr char kColumnsOfVersion1[] =
    "kind, key, name, ext, date, size, mtime_ns, hash_high, hash_low, NULL, NULL, NULL, NULL";
constexpr int kLastKind = 7;

std::string_view Blob(sqlite3_stmt* statement, int column) {
  const void* bytes = sqlite3_column_blob(statement, column);
  const int size = sqlite3_column_bytes(statement, column);
  return bytes && size > 0 ? std::string_view(static_cast<const char*>(bytes), size) : std::string_view();
}

void BindBlob(sqlite3_stmt* statement, int index, std::string_view bytes) {
  sqlite3_bind_blob(statement, index, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()),
                    SQLITE_STATIC);
}

Row ReadRow(sqlite3_stmt* statement) {
  Row row;
  const int kind = sqlite3_column_int(statement, 0);
  row.kind = kind >= 0 && kind <= kLastKind ? static_cast<Kind>(kind) : Kind::StagedFullName;  // an unknown kind counts as unseen
  row.key = Blob(statement, 1);
  row.name = Blob(statement, 2);
  row.ext = Blob(statement, 3);
  row.date = Blob(statement, 4);
  if (sqlite3_column_type(statement, 7) != SQLITE_NULL) {
    names::Fingerprint fingerprint;
    fingerprint.size = static_cast<std::uint64_t>(sqlite3_column_int64(statement, 5));
    fingerprint.mtime_ns = sqlite3_column_int64(statement, 6);
    fingerprint.hash.high = static_cast<std::uint64_t>(sqlite3_column_int64(statement, 7));
    fingerprint.hash.low = static_cast<std::uint64_t>(sqlite3_column_int64(statement, 8));
    row.fingerprint = fingerprint;
  }
  if (sqlite3_column_type(statement, 9) != SQLITE_NULL && sqlite3_column_type(statement, 10) != SQLITE_NULL) {
    row.picture.image = names::ContentHash{static_cast<std::uint64_t>(sqlite3_column_int64(statement, 9)),
                                           static_cast<std::uint64_t>(sqlite3_column_int64(statement, 10))};
  }
  if (sqlite3_column_type(statement, 11) != SQLITE_NULL) {
    row.picture.perceptual = static_cast<std::uint64_t>(sqlite3_column_int64(statement, 11));
  }
  row.picture.taken = Blob(statement, 12);
  return row;
}

// The first key after every key that begins with prefix, or nothing when there is none.
std::optional<std::string> PrefixEnd(std::string prefix) {
  while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xff) prefix.pop_back();
  if (prefix.empty()) return std::nullopt;
  prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
  return prefix;
}

void PutHigh(std::string& to, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) to.push_back(static_cast<char>(value >> (8 * i)));
}

// SQLite keeps integers signed; the unsigned halves go in and come out bit for bit.
sqlite3_int64 Signed(std::uint64_t value) { return std::bit_cast<sqlite3_int64>(value); }

const char* FileKindProblem(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (S_ISDIR(info.st_mode)) return "it is a folder";
  if (!S_ISREG(info.st_mode)) return "it is not a plain file";
  return nullptr;
}

// Resets a statement when the scope that used it ends, so that no read stays open.
struct ResetOnExit {
  sqlite3_stmt* statement;
  ~ResetOnExit() {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
};

}  // namespace

std::string FurtherPicturesOf(Owner owner, std::string_view owner_key) {
  std::string key(1, static_cast<char>(owner));
  PutHigh(key, owner_key.size(), 4);
  key.append(owner_key);
  return key;
}

std::string FurtherPictureKey(Owner owner, std::string_view owner_key, const names::Fingerprint& fingerprint) {
  std::string key = FurtherPicturesOf(owner, owner_key);
  PutHigh(key, fingerprint.size, 8);
  PutHigh(key, fingerprint.hash.high, 8);
  PutHigh(key, fingerprint.hash.low, 8);
  return key;
}

std::optional<std::pair<Owner, std::string>> OwnerOfFurtherPicture(std::string_view key) {
  if (key.size() < 5 || (key[0] != static_cast<char>(Owner::EightThree) && key[0] != static_cast<char>(Owner::Full)))
    return std::nullopt;
  std::size_t length = 0;
  for (int i = 1; i <= 4; ++i) length = length << 8 | static_cast<unsigned char>(key[i]);
  if (key.size() < 5 + length) return std::nullopt;
  return std::pair{static_cast<Owner>(key[0]), std::string(key.substr(5, length))};
}

void SetLargeBatchRows(std::size_t rows) { large_batch_rows = rows ? rows : kLargeBatchRows; }

Store::~Store() { Close(); }

void Store::Close() {
  for (sqlite3_stmt** statement : {&log_look_, &log_state_, &log_mark_, &log_after_, &look_[0], &look_[1], &look_[2], &by_look_, &get_, &by_content_, &by_image_, &with_prefix_, &remove_prefix_, &list_, &keys_, &count_, &any_, &insert_, &remove_, &get_state_,
                                   &set_state_, &full_count_, &set_full_count_}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  write_ = false;
  if (!copy_folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(copy_folder_, ignored);
    copy_folder_.clear();
  }
}

bool Store::Fail(const char* what) {
  const int code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_ERROR;
  lastcode_ = code;
  syserror_ = db_ ? sqlite3_system_errno(db_) : 0;
  switch (code == SQLITE_IOERR_DATA ? SQLITE_CORRUPT : code & 0xff) {  // a page failed its checksum
    case SQLITE_NOTADB: error_ = "it is not a database"; break;
    case SQLITE_CORRUPT: error_ = "it is damaged"; break;
    case SQLITE_FULL: error_ = "the disk is full"; break;
    case SQLITE_READONLY: error_ = "it may only be read"; break;
    case SQLITE_CANTOPEN: error_ = "it or its journal (compfile.db-journal) cannot be opened"; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: error_ = LockHolderOf(path_) + " is using it"; break;
    default: error_ = db_ ? sqlite3_errmsg(db_) : "it cannot be opened"; break;
  }
  if (what && *what) error_ += std::string(" (") + what + ")";
  return false;
}

bool Store::Busy() const {
  const int primary = lastcode_ & 0xff;
  return !error_.empty() && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

namespace {

std::string Select(int version) {
  return std::string("SELECT ") + (version >= 2 ? kColumns : kColumnsOfVersion1) + " FROM entries";
}
std::string GetSql(int version) { return Select(version) + " WHERE kind = ?1 AND key = ?2"; }
std::string ByContentSql(int version) {
  return Select(version) + " WHERE hash_high = ?1 AND hash_low = ?2 AND size = ?3 ORDER BY kind, key LIMIT ?4";
}
std::string ByImageSql() {
  return Select(2) + " WHERE image_high = ?1 AND image_low = ?2 ORDER BY kind, key LIMIT ?3";
}
std::string WithPrefixSql(int version) {
  return Select(version) + " WHERE kind = ?1 AND key >= ?2 AND (?3 IS NULL OR key < ?3) ORDER BY key";
}
constexpr char kRemovePrefixSql[] = "DELETE FROM entries WHERE kind = 5 AND key >= ?1 AND (?2 IS NULL OR key < ?2)";
std::string ListSql(int version) { return Select(version) + " WHERE kind = ?1 AND key >= ?2 ORDER BY key LIMIT ?3"; }
std::string InsertSql() {
  return std::string("INSERT OR IGNORE INTO entries(") + kColumns +
         ") VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
}
constexpr char kKeysSql[] = "SELECT key FROM entries WHERE kind = ?1 ORDER BY key";
constexpr char kCountSql[] = "SELECT count(*) FROM entries WHERE kind = ?1";
constexpr char kAnySql[] = "SELECT 1 FROM entries WHERE kind = ?1 LIMIT 1";
constexpr char kRemoveSql[] = "DELETE FROM entries WHERE kind = ?1 AND key = ?2";
// Two statements, so that the kept number of full names can follow what each changed.
constexpr char kCommitStagedRemovalsSql[] =
    "DELETE FROM entries WHERE kind = 1 AND key IN (SELECT key FROM entries WHERE kind = 4);";
constexpr char kCommitStagedEntriesSql[] =
    "INSERT OR IGNORE INTO entries(kind, key, name, ext, date, size, mtime_ns, hash_high, hash_low, image_high,"
    " image_low, perceptual, taken) SELECT 1, key, name, ext, date, size, mtime_ns, hash_high, hash_low, image_high,"
    " image_low, perceptual, taken FROM entries WHERE kind = 2;";
constexpr char kCommitStagedPicturesSql[] =
    "DELETE FROM entries WHERE kind = 5 AND key IN (SELECT key FROM entries WHERE kind = 7);"
    "INSERT OR IGNORE INTO entries(kind, key, name, ext, date, size, mtime_ns, hash_high, hash_low, image_high,"
    " image_low, perceptual, taken) SELECT 5, key, name, ext, date, size, mtime_ns, hash_high, hash_low, image_high,"
    " image_low, perceptual, taken FROM entries WHERE kind = 6;";
constexpr char kDropStagedSql[] = "DELETE FROM entries WHERE kind IN (2, 3, 4, 6, 7);";
constexpr char kGetStateSql[] = "SELECT value FROM state WHERE name = ?1";
// The number of full names, kept so that a command need not count them, and the file change
// counter of the commit that wrote it: a writer that does not keep the number (an earlier
// build) moves the counter on, and the number is then counted again, not believed.
constexpr char kFullCountSql[] =
    "SELECT (SELECT value FROM state WHERE name = 'full_names'), (SELECT value FROM state WHERE name = 'full_names_at')";
constexpr char kSetFullCountSql[] =
    "INSERT OR REPLACE INTO state(name, value) VALUES('full_names', ?1), ('full_names_at', ?2)";
constexpr char kSetStateSql[] = "INSERT OR REPLACE INTO state(name, value) VALUES(?1, ?2)";
// The log of looks: a look (token NULL) or a mark (perceptual NULL), numbered in order. Rows
// go only when a new log begins, under a new id, or below a mark that is kept, so within one log
// no number is given twice and a mark's number names one point of it.
constexpr char kLookLogSchema[] =
    "CREATE TABLE IF NOT EXISTS look_log(seq INTEGER PRIMARY KEY, perceptual INTEGER, token INTEGER)";
constexpr char kLogLookSql[] = "INSERT INTO look_log(perceptual, token) VALUES(?1, ?2)";
constexpr char kLookLogStateSql[] =
    "SELECT (SELECT value FROM state WHERE name = 'look_log_id'), (SELECT value FROM state WHERE name = 'look_log_at'),"
    " (SELECT seq FROM look_log WHERE token IS NOT NULL ORDER BY seq DESC LIMIT 1),"
    " (SELECT token FROM look_log WHERE token IS NOT NULL ORDER BY seq DESC LIMIT 1)";

// A number drawn at random, never 0.
std::int64_t Drawn() {
  std::random_device device;
  for (;;) {
    const std::uint64_t value = (std::uint64_t{device()} << 32 | device()) >> 1;
    if (value != 0) return static_cast<std::int64_t>(value);
  }
}

}  // namespace

bool Store::Ready(sqlite3_stmt** statement, const std::string& sql) {
  if (*statement) return true;
  if (Prepare(statement, sql.c_str())) return true;
  error_ = "it is damaged (" + error_ + ")";
  return false;
}

bool Store::Prepare(sqlite3_stmt** statement, const char* sql) {
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) == SQLITE_OK) return true;
  *statement = nullptr;
  return Fail("");
}

bool Store::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK || Fail(""); }

bool Store::Step(sqlite3_stmt* statement, bool* row) {
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
    if (row) *row = rc == SQLITE_ROW;
    return true;
  }
  return Fail("");
}

OpenStatus Store::Open(const std::string& hostPath, bool write, bool create, int busyMs) {
  const OpenStatus status = OpenOnce(hostPath, write, create, busyMs);
  if (status != OpenStatus::Refused || write || (lastcode_ & 0xff) != SQLITE_READONLY) return status;
  // A writer that stopped in the middle of a commit left its journal hot, and only a program that
  // may write can roll it back: a reader that may write the file does so, as a writer opening it
  // would, and then reads as before. One that may not is refused, as it was.
  const std::string refusal = error_;
  if (OpenOnce(hostPath, true, false, busyMs, /*rollBackOnly=*/true) == OpenStatus::Opened) {
    return OpenOnce(hostPath, false, false, busyMs);
  }
  // One that may not write reads the last committed state from a copy of the file and its
  // journal, rolled back in a folder of its own.
  if (OpenCommittedCopy(hostPath, busyMs) == OpenStatus::Opened) return OpenStatus::Opened;
  Close();
  error_ = refusal;
  return OpenStatus::Refused;
}

namespace {

// Copies the file at from (never through a link) to to. False on any failure.
bool CopyPlainFile(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool copied = out >= 0;
  char buffer[65536];
  while (copied) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) break;
    copied = got > 0 && ::write(out, buffer, static_cast<std::size_t>(got)) == got;
  }
  if (out >= 0) copied = ::close(out) == 0 && copied;
  ::close(in);
  return copied;
}

}  // namespace

OpenStatus Store::OpenCommittedCopy(const std::string& hostPath, int busyMs) {
  // The file's own lock, as every program of ours takes it (store/detail/companion_vfs.cpp), held while
  // both are copied: no writer rolls the journal back or begins another change meanwhile.
  const int file = ::open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return OpenStatus::Refused;
  const auto deadline = CurrentClock().Steady() + std::chrono::milliseconds(std::max(0, busyMs));
  while (::flock(file, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK || CurrentClock().Steady() >= deadline) {
      ::close(file);
      return OpenStatus::Refused;
    }
    CurrentClock().Sleep(std::chrono::milliseconds(1));
  }
  std::string folder = (std::filesystem::temp_directory_path() / "tavrolin-committed-XXXXXX").string();
  bool copied = ::mkdtemp(folder.data()) != nullptr;
  const std::string copy = folder + "/compfile.db";
  copied = copied && CopyPlainFile(hostPath, copy) && CopyPlainFile(hostPath + "-journal", copy + "-journal");
  ::close(file);  // lets go of the lock
  std::error_code ignored;
  if (!copied || OpenOnce(copy, true, false, busyMs, /*rollBackOnly=*/true) != OpenStatus::Opened ||
      OpenOnce(copy, false, false, busyMs) != OpenStatus::Opened) {
    Close();
    std::filesystem::remove_all(folder, ignored);
    return OpenStatus::Refused;
  }
  // The copy's journal is spent; the copy itself goes when the store is closed.
  copy_folder_ = folder;
  path_ = hostPath;
  return OpenStatus::Opened;
}

OpenStatus Store::OpenOnce(const std::string& hostPath, bool write, bool create, int busyMs, bool rollBackOnly) {
  Close();
  ClearError();
  lastcode_ = SQLITE_OK;
  syserror_ = 0;
  path_ = hostPath;
  struct stat info{};
  if (::lstat(hostPath.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      syserror_ = errno;
      error_ = std::strerror(errno);
      return OpenStatus::Refused;
    }
    if (!create) return OpenStatus::Missing;
  } else if (const char* problem = FileKindProblem(info)) {
    error_ = problem;
    return OpenStatus::Refused;
  }

  int flags = SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE;
  // A reader that may write the file and its folder opens it for writing all the same (it never
  // writes a row): a journal that a writer stopped in mid-commit leaves hot while this one reads
  // is then rolled back at its next read, as a writer would, instead of failing the read.
  const std::string folder = std::filesystem::path(hostPath).parent_path().string();
  const bool mayWrite = write || (::access(hostPath.c_str(), W_OK) == 0 && ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0);
  flags |= mayWrite ? SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) : SQLITE_OPEN_READONLY;
  if (sqlite3_open_v2(hostPath.c_str(), &db_, flags, CompanionVfsName()) != SQLITE_OK) {
    Fail("");
    Close();
    return OpenStatus::Refused;
  }
  write_ = write;
  sqlite3_busy_timeout(db_, std::max(0, busyMs));
  sqlite3_exec(db_, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
  // Bytes from a damaged or planted file must not be able to do more than fail a call.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);

  if (::lstat(hostPath.c_str(), &info) == 0) {
    device_ = info.st_dev;
    inode_ = info.st_ino;
  }

  // The first read of the file: a file that is not a database fails here.
  Marks marks;
  if (!ReadMarks(&marks)) {
    Close();
    return OpenStatus::Refused;
  }
  if (rollBackOnly) {
    // The first read rolled a hot journal back; nothing else is written.
    Close();
    return OpenStatus::Opened;
  }

  const bool empty = marks.Empty();
  if (!empty && !Ours(marks)) {
    Close();
    return OpenStatus::Refused;
  }
  // The header counts the pages; a file cut short of them lost its last pages (and rows).
  if (::lstat(hostPath.c_str(), &info) == 0 && marks.pages * marks.page_size > info.st_size) {
    error_ = "it is damaged (cut short)";
    Close();
    return OpenStatus::Refused;
  }
  if (empty && !write) {
    Close();
    return OpenStatus::Missing;
  }
  version_ = empty ? kSchemaVersion : static_cast<int>(marks.version);
  if (!CheckSchema(empty)) {
    Close();
    return OpenStatus::Refused;
  }
  return OpenStatus::Opened;
}

bool Store::ReadMarks(Marks* marks) {
  // Plain pragmas rather than one query of their table-valued forms, whose virtual tables cost
  // more to set up than the rest of an opening; in one transaction, so that they agree.
  const bool began = sqlite3_get_autocommit(db_) != 0;
  if (began && !Exec("BEGIN DEFERRED")) return false;
  std::int64_t* fields[] = {&marks->tables, &marks->application, &marks->version, &marks->pages, &marks->page_size};
  const char* queries[] = {"SELECT count(*) FROM sqlite_schema", "PRAGMA application_id", "PRAGMA user_version",
                           "PRAGMA page_count", "PRAGMA page_size"};
  bool read = true;
  for (std::size_t i = 0; read && i < std::size(queries); ++i) {
    sqlite3_stmt* probe = nullptr;
    bool row = false;
    read = Prepare(&probe, queries[i]) && Step(probe, &row) && row;
    if (read) *fields[i] = sqlite3_column_int64(probe, 0);
    sqlite3_finalize(probe);
  }
  if (began) sqlite3_exec(db_, read ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
  return read;
}

bool Store::Ours(const Marks& marks) {
  if (marks.application != kApplicationId) {
    error_ = "it is a database of another program";
    return false;
  }
  if (marks.version > kSchemaVersion) {
    error_ = "it was written by a newer version of this program (schema " + std::to_string(marks.version) + ")";
    return false;
  }
  return true;
}

bool Store::CheckSchema(bool empty) {
  if (write_) {
    // A rollback journal that stays, its header zeroed and flushed to commit: a commit is then
    // a write and a flush, on disk before the call returns, where deleting the journal would be
    // durable only once the folder is flushed too.
    // Cut down to its zeroed header after each commit, the journal holds no disk space, and a
    // reader does not look into it (store/detail/companion_vfs.cpp).
    if (!Exec("PRAGMA journal_mode = PERSIST; PRAGMA journal_size_limit = 28; PRAGMA synchronous = FULL;") ||
        !Exec(kCacheSize))
      return false;
    SealPages(empty);
  }
  if (empty) {
    if (!Exec("BEGIN IMMEDIATE")) return false;
    // Another writer may have made the tables between the first read and this lock: what it made
    // is then checked as any other file's schema is, and not made again.
    Marks marks;
    if (!ReadMarks(&marks)) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
    if (!marks.Empty()) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      if (!Ours(marks)) return false;
      empty = false;
      version_ = static_cast<int>(marks.version);
    }
  }
  if (empty) {
    if (!Exec(kSchema) || !Exec(kPictureIndexes) || !Exec(kMarks)) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
    if (!Exec("COMMIT")) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
  }
  if (!empty && write_ && version_ < kSchemaVersion && !Migrate()) return false;
  // The statements that prove the schema are prepared now, the others when first used, since a
  // command that looks up or changes one name needs a few of them and each costs a parse.
  return Ready(&get_, GetSql(version_)) && Ready(&get_state_, kGetStateSql);
}

bool Store::Migrate() {
  if (!Exec("BEGIN IMMEDIATE")) return false;
  // Another writer may have brought it up meanwhile.
  Marks marks;
  if (!ReadMarks(&marks)) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  if (marks.version < kSchemaVersion &&
      (!Exec(kPictureColumns) || !Exec(kPictureIndexes) || !Exec(kMarks))) {
    const std::string why = error_;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    error_ = "it cannot be brought up to this version's schema (" + why + ")";
    return false;
  }
  if (!Exec("COMMIT")) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  version_ = kSchemaVersion;
  return true;
}

void Store::SealPages(bool empty) {
  // Each page keeps the checksum of the companion VFS in bytes reserved at its end. A new database
  // is made so; one made before is rewritten so once, by the first writer that opens it (its
  // readers read it unchecked until then). A conversion that fails (a busy or full disk) leaves
  // the file as it was, and the next writer tries again.
  int reserved = -1;  // only asks
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved);
  if (reserved == kPageChecksumBytes || (!empty && reserved != 0)) return;
  int wanted = kPageChecksumBytes;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_RESERVE_BYTES, &wanted);
  if (empty) return;  // the first page written takes it
  // The copy that VACUUM builds goes to a temporary file, not to memory: it is as large as the store.
  sqlite3_exec(db_, "PRAGMA temp_store = FILE; VACUUM;", nullptr, nullptr, nullptr);
  sqlite3_exec(db_, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
}

bool Store::StillThere() {
  struct stat info{};
  return ::lstat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == device_ &&
         info.st_ino == inode_;
}

void Store::BeginRead() {
  if (db_ && sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
}

bool Store::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

void Store::EndRead() {
  if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

bool Store::Get(Kind kind, std::string_view key, Row* row) {
  ClearError();
  if (!db_) return false;
  ResetOnExit reset{get_};
  sqlite3_bind_int(get_, 1, static_cast<int>(kind));
  BindBlob(get_, 2, key);
  bool found = false;
  if (!Step(get_, &found) || !found) return false;
  *row = ReadRow(get_);
  return true;
}

bool Store::ByContent(std::uint64_t size, const names::ContentHash& hash, std::vector<Row>* rows, int limit) {
  ClearError();
  rows->clear();
  if (!db_) return false;
  if (!Ready(&by_content_, ByContentSql(version_))) return false;
  ResetOnExit reset{by_content_};
  sqlite3_bind_int64(by_content_, 1, Signed(hash.high));
  sqlite3_bind_int64(by_content_, 2, Signed(hash.low));
  sqlite3_bind_int64(by_content_, 3, Signed(size));
  sqlite3_bind_int(by_content_, 4, limit);
  for (bool row = true;;) {
    if (!Step(by_content_, &row)) return false;
    if (!row) return true;
    rows->push_back(ReadRow(by_content_));
  }
}

bool Store::ByImage(const names::ContentHash& image, std::vector<Row>* rows, int limit) {
  ClearError();
  rows->clear();
  if (!db_) return false;
  if (version_ < 2) return true;  // no picture keys kept
  if (!Ready(&by_image_, ByImageSql())) return false;
  ResetOnExit reset{by_image_};
  sqlite3_bind_int64(by_image_, 1, Signed(image.high));
  sqlite3_bind_int64(by_image_, 2, Signed(image.low));
  sqlite3_bind_int(by_image_, 3, limit);
  for (bool row = true;;) {
    if (!Step(by_image_, &row)) return false;
    if (!row) return true;
    rows->push_back(ReadRow(by_image_));
  }
}

bool Store::Lookalikes(const fullcat::LookalikeQuery& query, int max_distance, std::vector<Row>* rows,
                       std::vector<int>* distances) {
  ClearError();
  rows->clear();
  distances->clear();
  if (!db_) return false;
  if (version_ < 2) return true;
  max_distance = std::clamp(max_distance, 0, 8);
  const int radius = max_distance / 3;
  // The candidates, with the nearest distance of any turn: by (kind, key).
  std::vector<std::pair<std::pair<int, std::string>, int>> found;
  for (std::size_t b = 0; b < std::size(kLookBlocks); ++b) {
    const LookBlock& block = kLookBlocks[b];
    // Every value of the block within the radius of a turn's: the turns' own, those with one bit
    // flipped, and with two.
    std::vector<std::uint64_t> values;
    for (std::uint64_t turn : query.turns) {
      const std::uint64_t value = (turn >> block.shift) & block.mask;
      values.push_back(value);
      for (int i = 0; radius >= 1 && i < block.bits; ++i) {
        values.push_back(value ^ (std::uint64_t{1} << i));
        for (int j = i + 1; radius >= 2 && j < block.bits; ++j)
          values.push_back(value ^ (std::uint64_t{1} << i) ^ (std::uint64_t{1} << j));
      }
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    // One prepared look-up of the block's index, stepped for each value: a value names about
    // (pictures / 2^21) entries, and each comes with its whole fingerprint from the index itself.
    sqlite3_stmt*& statement = look_[b];
    if (!Ready(&statement, std::string("SELECT kind, key, perceptual FROM entries WHERE perceptual IS NOT NULL AND ") +
                               kLookExpressions[b] + " = ?1"))
      return false;
    for (std::uint64_t value : values) {
      ResetOnExit reset{statement};
      sqlite3_bind_int64(statement, 1, static_cast<sqlite3_int64>(value));
      for (bool row = true;;) {
        if (!Step(statement, &row)) return false;
        if (!row) break;
        const std::uint64_t perceptual = static_cast<std::uint64_t>(sqlite3_column_int64(statement, 2));
        int nearest = 65;
        for (std::uint64_t turn : query.turns) nearest = std::min(nearest, fullcat::DifferingBits(turn, perceptual));
        if (nearest > max_distance) continue;
        found.push_back({{sqlite3_column_int(statement, 0), std::string(Blob(statement, 1))}, nearest});
      }
    }
  }
  return RowsOfLooks(found, rows, distances);
}

bool Store::RowsOfLooks(std::vector<std::pair<std::pair<int, std::string>, int>>& found, std::vector<Row>* rows,
                        std::vector<int>* distances) {
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  });
  std::vector<std::pair<int, std::string>> taken;
  for (const auto& [id, distance] : found) {
    if (std::find(taken.begin(), taken.end(), id) != taken.end()) continue;
    taken.push_back(id);
    Row row;
    if (!Get(static_cast<Kind>(id.first), id.second, &row)) {
      if (!error_.empty()) return false;
      continue;
    }
    rows->push_back(std::move(row));
    distances->push_back(distance);
  }
  return true;
}

bool Store::ByLooks(std::span<const std::uint64_t> looks, const fullcat::LookalikeQuery& query, std::vector<Row>* rows,
                    std::vector<int>* distances) {
  ClearError();
  rows->clear();
  distances->clear();
  if (!db_) return false;
  if (version_ < 2) return true;
  // Through the index of the first block, which holds the whole fingerprint: one seek a look.
  // The unary + keeps SQLite from putting ?2 in place of the column in the block's expression,
  // which then matches no index, and the look-up becomes a scan of a whole index.
  if (!Ready(&by_look_, std::string("SELECT kind, key, perceptual FROM entries WHERE perceptual IS NOT NULL AND ") +
                            kLookExpressions[0] + " = ?1 AND +perceptual = ?2"))
    return false;
  std::vector<std::pair<std::pair<int, std::string>, int>> found;
  for (std::uint64_t look : looks) {
    ResetOnExit reset{by_look_};
    sqlite3_bind_int64(by_look_, 1, static_cast<sqlite3_int64>(look & kLookBlocks[0].mask));
    sqlite3_bind_int64(by_look_, 2, Signed(look));
    for (bool row = true;;) {
      if (!Step(by_look_, &row)) return false;
      if (!row) break;
      int nearest = 65;
      for (std::uint64_t turn : query.turns) nearest = std::min(nearest, fullcat::DifferingBits(turn, look));
      found.push_back({{sqlite3_column_int(by_look_, 0), std::string(Blob(by_look_, 1))}, nearest});
    }
  }
  return RowsOfLooks(found, rows, distances);
}

bool Store::AllLooks(std::vector<std::uint64_t>* looks) {
  ClearError();
  looks->clear();
  if (!db_) return false;
  if (version_ < 2) return true;
  sqlite3_stmt* statement = nullptr;
  if (!Prepare(&statement, "SELECT perceptual FROM entries INDEXED BY entries_by_look0 WHERE perceptual IS NOT NULL"))
    return false;
  for (bool row = true;;) {
    if (!Step(statement, &row)) {
      sqlite3_finalize(statement);
      return false;
    }
    if (!row) break;
    looks->push_back(static_cast<std::uint64_t>(sqlite3_column_int64(statement, 0)));
  }
  sqlite3_finalize(statement);
  return true;
}

bool Store::WithPrefix(Kind kind, std::string_view prefix, std::vector<Row>* rows) {
  ClearError();
  rows->clear();
  if (!db_) return false;
  if (!Ready(&with_prefix_, WithPrefixSql(version_))) return false;
  ResetOnExit reset{with_prefix_};
  sqlite3_bind_int(with_prefix_, 1, static_cast<int>(kind));
  BindBlob(with_prefix_, 2, prefix);
  const std::optional<std::string> end = PrefixEnd(std::string(prefix));
  if (end) BindBlob(with_prefix_, 3, *end);
  for (bool row = true;;) {
    if (!Step(with_prefix_, &row)) return false;
    if (!row) return true;
    rows->push_back(ReadRow(with_prefix_));
  }
}

bool Store::ListFrom(Kind kind, std::string_view start, int limit, std::vector<Row>* rows) {
  ClearError();
  rows->clear();
  if (!db_) return false;
  if (!Ready(&list_, ListSql(version_))) return false;
  ResetOnExit reset{list_};
  sqlite3_bind_int(list_, 1, static_cast<int>(kind));
  BindBlob(list_, 2, start);
  sqlite3_bind_int(list_, 3, std::max(0, limit));
  for (bool row = true;;) {
    if (!Step(list_, &row)) return false;
    if (!row) return true;
    rows->push_back(ReadRow(list_));
  }
}

bool Store::Keys(Kind kind, std::vector<std::string>* keys) {
  ClearError();
  keys->clear();
  if (!db_) return false;
  if (!Ready(&keys_, kKeysSql)) return false;
  ResetOnExit reset{keys_};
  sqlite3_bind_int(keys_, 1, static_cast<int>(kind));
  for (bool row = true;;) {
    if (!Step(keys_, &row)) return false;
    if (!row) return true;
    keys->emplace_back(Blob(keys_, 0));
  }
}

bool Store::Any(Kind kind) {
  ClearError();
  if (!db_) return false;
  if (!Ready(&any_, kAnySql)) return false;
  ResetOnExit reset{any_};
  sqlite3_bind_int(any_, 1, static_cast<int>(kind));
  bool row = false;
  return Step(any_, &row) && row;
}

bool Store::ChangeCounter(std::uint32_t* counter) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
    return false;
  unsigned char bytes[4];
  if (file->pMethods->xRead(file, bytes, sizeof bytes, 24) != SQLITE_OK) return false;  // an empty file has none
  *counter = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
  return true;
}

bool Store::KeptFullCount(std::int64_t* count, std::uint32_t* counter) {
  if (!Ready(&full_count_, kFullCountSql)) return false;
  ResetOnExit reset{full_count_};
  bool row = false;
  if (!Step(full_count_, &row) || !row || sqlite3_column_type(full_count_, 0) == SQLITE_NULL ||
      sqlite3_column_type(full_count_, 1) == SQLITE_NULL)
    return false;
  *count = sqlite3_column_int64(full_count_, 0);
  return ChangeCounter(counter) && static_cast<std::uint32_t>(sqlite3_column_int64(full_count_, 1)) == *counter &&
         *count >= 0;
}

std::int64_t Store::Count(Kind kind) {
  ClearError();
  if (!db_) return -1;
  if (kind == Kind::FullName) {
    // One read transaction, so that the number and the counter are of the same commit.
    const bool began = sqlite3_get_autocommit(db_) != 0;
    BeginRead();
    std::int64_t kept = 0;
    std::uint32_t counter = 0;
    // No full name at all is told by the first row, without reading what was kept.
    const bool none = !Any(Kind::FullName) && error_.empty();
    const bool known = none || KeptFullCount(&kept, &counter);
    if (began) EndRead();
    if (known) return kept;
    ClearError();
  }
  if (!Ready(&count_, kCountSql)) return -1;
  ResetOnExit reset{count_};
  sqlite3_bind_int(count_, 1, static_cast<int>(kind));
  bool row = false;
  if (!Step(count_, &row) || !row) return -1;
  return sqlite3_column_int64(count_, 0);
}

bool Store::Unconfirmed(bool* set) { return ReadMark("unconfirmed", set); }
bool Store::KeysComposed(bool* set) { return ReadMark("keys_composed", set); }

bool Store::ReadMark(const char* name, bool* set) {
  ClearError();
  *set = false;
  if (!db_) return false;
  ResetOnExit reset{get_state_};
  sqlite3_bind_text(get_state_, 1, name, -1, SQLITE_STATIC);
  bool row = false;
  if (!Step(get_state_, &row)) return false;
  *set = row && sqlite3_column_int64(get_state_, 0) != 0;
  return true;
}

bool Store::Apply(const Change& change, std::vector<bool>* inserted) {
  ClearError();
  if (inserted) inserted->assign(change.insert.size(), false);
  if (!db_) return false;
  if (!write_) {
    error_ = "it may only be read";
    return false;
  }
  if (!StillThere()) {
    error_ = "it was removed or replaced while the catalogue was open";
    return false;
  }
  // Prepared before the transaction, so that a schema that cannot take them changes nothing.
  if ((!change.insert.empty() && !Ready(&insert_, InsertSql())) ||
      ((!change.remove_eight_three.empty() || !change.remove_full.empty() || !change.remove_further.empty()) &&
       !Ready(&remove_, kRemoveSql)) ||
      (!change.remove_further_of.empty() && !Ready(&remove_prefix_, kRemovePrefixSql)) ||
      ((change.unconfirmed || change.keys_composed) && !Ready(&set_state_, kSetStateSql)) ||
      !Ready(&set_full_count_, kSetFullCountSql) || !Ready(&count_, kCountSql))
    return false;
  EndRead();
  // A large batch gets the page cache to hold the index by content, which it fills in no order:
  // otherwise nearly every row would write out a page and read back another.
  const bool large = change.insert.size() >= large_batch_rows;
  if (large) {
    const std::size_t kib = std::min<std::size_t>(change.insert.size() / 4, 256 * 1024);
    Exec(("PRAGMA cache_size = -" + std::to_string(std::max<std::size_t>(kib, 16384))).c_str());
  }
  struct CacheBack {
    Store* store;
    bool large;
    ~CacheBack() {
      if (large) sqlite3_exec(store->db_, kCacheSize, nullptr, nullptr, nullptr);
    }
  } cache_back{this, large};
  if (!Exec("BEGIN IMMEDIATE")) return false;
  // The number of full names goes on beside them: read as the last commit kept it, or counted
  // once when no commit did (a store of an earlier build, or one changed by it since).
  std::int64_t full_count = 0;
  std::uint32_t counter = 0;
  bool keep_count = KeptFullCount(&full_count, &counter);
  if (!keep_count && ChangeCounter(&counter)) {
    ResetOnExit reset{count_};
    sqlite3_bind_int(count_, 1, static_cast<int>(Kind::FullName));
    bool row = false;
    keep_count = Step(count_, &row) && row;
    if (keep_count) full_count = sqlite3_column_int64(count_, 0);
  }
  ClearError();  // a number that cannot be kept is counted again by its readers
  std::vector<bool> attempted(change.insert.size(), false);
  auto fail = [&](bool at_commit = false) {
    const std::string why = error_;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // A commit that failed at its very end (its last flush) may have landed all the same; a read
    // now decides, rolling back from the journal what did not. Either way the answer is what
    // every later reader sees. Before the commit, nothing can have landed.
    if (at_commit && Landed(change, attempted)) {
      if (inserted) *inserted = attempted;
      ClearError();
      return true;
    }
    error_ = why;
    if (inserted) inserted->assign(change.insert.size(), false);
    return false;
  };
  auto remove = [&](Kind kind, std::span<const std::string> keys) {
    for (const std::string& key : keys) {
      ResetOnExit reset{remove_};
      sqlite3_bind_int(remove_, 1, static_cast<int>(kind));
      BindBlob(remove_, 2, key);
      if (!Step(remove_, nullptr)) return false;
      if (kind == Kind::FullName) full_count -= sqlite3_changes(db_);
    }
    return true;
  };
  if (!remove(Kind::EightThreeFingerprint, change.remove_eight_three) || !remove(Kind::FullName, change.remove_full) ||
      !remove(Kind::FurtherPicture, change.remove_further))
    return fail();
  for (const std::string& prefix : change.remove_further_of) {
    ResetOnExit reset{remove_prefix_};
    BindBlob(remove_prefix_, 1, prefix);
    const std::optional<std::string> end = PrefixEnd(prefix);
    if (end) BindBlob(remove_prefix_, 2, *end);
    if (!Step(remove_prefix_, nullptr)) return fail();
  }

  // A batch at least as large as what is kept already goes in faster without the index by
  // content, which is then made anew from the sorted hashes, in the same transaction.
  bool rebuild = false;
  if (large) {
    sqlite3_stmt* total = nullptr;
    bool row = false;
    if (!Prepare(&total, "SELECT count(*) FROM entries")) return fail();
    const bool counted = Step(total, &row) && row;
    rebuild = counted && sqlite3_column_int64(total, 0) <= static_cast<sqlite3_int64>(change.insert.size());
    sqlite3_finalize(total);
    if (!counted) return fail();
    if (rebuild && !Exec("DROP INDEX entries_by_content")) return fail();
  }

  // In key order the rows go into the table's B-tree one behind the other, not all over it.
  std::vector<std::size_t> order(change.insert.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Row& x = change.insert[a];
    const Row& y = change.insert[b];
    return x.kind != y.kind ? x.kind < y.kind : x.key < y.key;
  });
  for (std::size_t index : order) {
    const Row& row = change.insert[index];
    ResetOnExit reset{insert_};
    sqlite3_bind_int(insert_, 1, static_cast<int>(row.kind));
    BindBlob(insert_, 2, row.key);
    BindBlob(insert_, 3, row.name);
    BindBlob(insert_, 4, row.ext);
    BindBlob(insert_, 5, row.date);
    if (row.fingerprint) {
      sqlite3_bind_int64(insert_, 6, Signed(row.fingerprint->size));
      sqlite3_bind_int64(insert_, 7, row.fingerprint->mtime_ns);
      sqlite3_bind_int64(insert_, 8, Signed(row.fingerprint->hash.high));
      sqlite3_bind_int64(insert_, 9, Signed(row.fingerprint->hash.low));
    }
    if (row.picture.image) {
      sqlite3_bind_int64(insert_, 10, Signed(row.picture.image->high));
      sqlite3_bind_int64(insert_, 11, Signed(row.picture.image->low));
    }
    if (row.picture.perceptual) sqlite3_bind_int64(insert_, 12, Signed(*row.picture.perceptual));
    if (!row.picture.taken.empty()) BindBlob(insert_, 13, row.picture.taken);
    if (!Step(insert_, nullptr)) return fail();
    attempted[index] = sqlite3_changes(db_) > 0;
    if (attempted[index] && row.kind == Kind::FullName) ++full_count;
  }
  if (rebuild && !Exec(kIndex)) return fail();
  if (change.staged == Change::Staged::Commit) {
    if (!Exec(kCommitStagedRemovalsSql)) return fail();
    full_count -= sqlite3_changes(db_);
    if (!Exec(kCommitStagedEntriesSql)) return fail();
    full_count += sqlite3_changes(db_);
    if (!Exec(kCommitStagedPicturesSql)) return fail();
  }
  if (change.staged != Change::Staged::Keep && !Exec(kDropStagedSql)) return fail();
  for (const auto& [name, mark] : {std::pair{"unconfirmed", change.unconfirmed}, std::pair{"keys_composed", change.keys_composed}}) {
    if (!mark) continue;
    ResetOnExit reset{set_state_};
    sqlite3_bind_text(set_state_, 1, name, -1, SQLITE_STATIC);
    sqlite3_bind_int(set_state_, 2, *mark ? 1 : 0);
    if (!Step(set_state_, nullptr)) return fail();
  }
  std::uint32_t before = 0;
  if (version_ >= 2 && ChangeCounter(&before) && !LogLooks(change, attempted, before)) return fail();
  if (keep_count) {
    // This commit moves the counter on by one; the number is believed while nothing else has.
    ResetOnExit reset{set_full_count_};
    sqlite3_bind_int64(set_full_count_, 1, full_count);
    sqlite3_bind_int64(set_full_count_, 2, static_cast<std::uint32_t>(counter + 1));
    if (!Step(set_full_count_, nullptr)) return fail();
  }
  if (!Exec("COMMIT")) return fail(true);
  if (inserted) *inserted = attempted;
  return true;
}

bool Store::LogLooks(const Change& change, const std::vector<bool>& inserted, std::uint32_t counter) {
  if (!Exec(kLookLogSchema) || !Ready(&log_look_, kLogLookSql) || !Ready(&get_state_, kGetStateSql)) return false;
  auto state = [&](const char* name, std::optional<std::int64_t>* value) {
    ResetOnExit reset{get_state_};
    sqlite3_bind_text(get_state_, 1, name, -1, SQLITE_STATIC);
    bool row = false;
    if (!Step(get_state_, &row)) return false;
    if (row) *value = sqlite3_column_int64(get_state_, 0);
    return true;
  };
  std::optional<std::int64_t> id, at;
  if (!state("look_log_id", &id) || !state("look_log_at", &at)) return false;
  auto set = [&](const char* name, std::int64_t value) {
    if (!Ready(&set_state_, kSetStateSql)) return false;
    ResetOnExit reset{set_state_};
    sqlite3_bind_text(set_state_, 1, name, -1, SQLITE_STATIC);
    sqlite3_bind_int64(set_state_, 2, value);
    return Step(set_state_, nullptr);
  };
  // A commit since the last stamp did not log its looks: what the log says is not the store.
  if (!id || !at || static_cast<std::uint32_t>(*at) != counter) {
    if (!Exec("DELETE FROM look_log") || !set("look_log_id", Drawn())) return false;
  } else if (change.forget_looks_before) {
    sqlite3_stmt* forget = nullptr;
    if (!Prepare(&forget, "DELETE FROM look_log WHERE seq < ?1")) return false;
    sqlite3_bind_int64(forget, 1, *change.forget_looks_before);
    const bool forgot = Step(forget, nullptr);
    sqlite3_finalize(forget);
    if (!forgot) return false;
  }
  auto log = [&](std::optional<std::uint64_t> look, std::optional<std::int64_t> token) {
    ResetOnExit reset{log_look_};
    if (look) sqlite3_bind_int64(log_look_, 1, Signed(*look));
    if (token) sqlite3_bind_int64(log_look_, 2, *token);
    return Step(log_look_, nullptr);
  };
  for (std::size_t i = 0; i < change.insert.size(); ++i) {
    if (inserted[i] && change.insert[i].picture.perceptual && !log(change.insert[i].picture.perceptual, std::nullopt))
      return false;
  }
  // This commit moves the counter on by one.
  return log(std::nullopt, Drawn()) && set("look_log_at", static_cast<std::uint32_t>(counter + 1));
}

bool Store::HasLookLog(bool* has) {
  sqlite3_stmt* statement = nullptr;
  if (!Prepare(&statement, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'look_log'")) return false;
  const bool read = Step(statement, has);
  sqlite3_finalize(statement);
  return read;
}

bool Store::ReadLookLog(LookLog* log) {
  error_.clear();
  *log = {};
  if (!db_) return false;
  if (version_ < 2) return true;
  const bool began = sqlite3_get_autocommit(db_) != 0;
  BeginRead();  // the stamp and the counter of one commit
  struct End {
    Store* store;
    bool began;
    ~End() {
      if (began) store->EndRead();
    }
  } end{this, began};
  if (!log_state_) {
    bool has = false;
    if (!HasLookLog(&has)) return false;
    if (!has) return true;
    if (!Ready(&log_state_, kLookLogStateSql)) return false;
  }
  sqlite3_stmt* statement = log_state_;
  ResetOnExit reset{statement};
  bool row = false;
  const bool read = Step(statement, &row) && row;
  std::uint32_t counter = 0;
  if (read && sqlite3_column_type(statement, 0) != SQLITE_NULL && ChangeCounter(&counter)) {
    log->id = sqlite3_column_int64(statement, 0);
    log->whole = sqlite3_column_type(statement, 1) != SQLITE_NULL &&
                 static_cast<std::uint32_t>(sqlite3_column_int64(statement, 1)) == counter;
    log->last = sqlite3_column_int64(statement, 2);
    log->token = sqlite3_column_int64(statement, 3);
  }
  return read;
}

bool Store::LookLogMark(std::int64_t mark, std::int64_t* token) {
  error_.clear();
  if (!db_ || !Ready(&log_mark_, "SELECT token FROM look_log WHERE seq = ?1 AND token IS NOT NULL")) return false;
  ResetOnExit reset{log_mark_};
  sqlite3_bind_int64(log_mark_, 1, mark);
  bool row = false;
  const bool read = Step(log_mark_, &row);
  if (read && row) *token = sqlite3_column_int64(log_mark_, 0);
  return read && row;
}

bool Store::LooksLoggedAfter(std::int64_t after, std::vector<std::uint64_t>* looks) {
  error_.clear();
  looks->clear();
  if (!db_ || !Ready(&log_after_, "SELECT perceptual FROM look_log WHERE seq > ?1 AND perceptual IS NOT NULL ORDER BY seq"))
    return false;
  ResetOnExit reset{log_after_};
  sqlite3_bind_int64(log_after_, 1, after);
  for (bool row = true;;) {
    if (!Step(log_after_, &row)) return false;
    if (!row) return true;
    looks->push_back(static_cast<std::uint64_t>(sqlite3_column_int64(log_after_, 0)));
  }
}

bool Store::Landed(const Change& change, const std::vector<bool>& attempted) {
  bool any = false;
  Row row;
  for (std::size_t i = 0; i < change.insert.size(); ++i) {
    if (!attempted[i]) continue;
    any = true;
    const Row& wanted = change.insert[i];
    if (!Get(wanted.kind, wanted.key, &row) || row.name != wanted.name || row.fingerprint != wanted.fingerprint)
      return false;
  }
  for (const auto& [kind, keys] : {std::pair{Kind::EightThreeFingerprint, change.remove_eight_three},
                                   std::pair{Kind::FullName, change.remove_full},
                                   std::pair{Kind::FurtherPicture, change.remove_further}}) {
    for (const std::string& key : keys) {
      any = true;
      if (Get(kind, key, &row) || !error_.empty()) return false;
    }
  }
  for (const std::string& prefix : change.remove_further_of) {
    std::vector<Row> left;
    if (!WithPrefix(Kind::FurtherPicture, prefix, &left) || !left.empty()) return false;
    any = true;
  }
  if (change.unconfirmed) {
    bool set = false;
    if (!Unconfirmed(&set) || set != *change.unconfirmed) return false;
    any = true;
  }
  if (change.staged != Change::Staged::Keep) {
    if (Any(Kind::BatchMark) || !error_.empty()) return false;
    any = true;
  }
  return any;
}

}  // namespace companion
