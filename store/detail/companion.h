#pragma once
// The companion store: the SQLite database "compfile.db" in the catalogue's folder, which keeps
// what the 30-byte records of compfile.dat have no room for. One table, keyed by (kind, key):
//  - a full name: its key (names/catalogue_name.h), its spelling, date and, when the file existed,
//    its fingerprint;
//  - the fingerprint of an 8.3 record: key = the record's picid, with the name it was added by and
//    the record's ext and date, so that a record that an old program deleted and added again
//    without a fingerprint is not taken for the file that the fingerprint describes.
//  - a further picture of a name: every picture of an 8.3 name after the one its record stands
//    for (a RAW beside its JPEG, a counter that restarted, another camera folder), and every
//    picture of a full name after its first, each with the file name it was added by, its date
//    and fingerprint (key: FurtherPictureKey).
// Every row of a picture keeps its picture keys (store/picture_keys.h) beside its fingerprint.
// Indexes on the content hash and on the image data's answer "is this picture catalogued under
// another name?"; three on blocks of the perceptual fingerprint find look-alikes (Lookalikes).
//
// The log of looks (table look_log), for an index of the looks kept apart from the store
// (store/detail/lookalike_file.h): a writer appends the perceptual fingerprint of every row it
// inserts, and after the rows of each commit a mark with a token drawn at random, so that a
// state of the store is named by the number of a mark and its token, and a store restored from
// an older copy, or changed after that, has no such mark or another token there. Each commit
// also stamps the log with the file's change counter that it leaves: a commit that did not log
// (an earlier build's) moves the counter on and leaves the log unstamped, and the next writer
// begins a new log, under an id of its own. Rows leave the log only then, and below a mark that a
// writer's file of looks holds everything up to (Change::forget_looks_before).
//
// The database uses a rollback journal ("compfile.db-journal", kept between transactions), not
// WAL, so that a program that may only read the folder still reads it, and synchronous=FULL, so
// that a committed transaction is on disk. Its files are reached through the kernel's file calls
// (store/detail/companion_vfs.h), never through a link, and only when they are plain files. Nothing here shows a
// message: a failure leaves its reason in Error() for the caller to show.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "names/fingerprint.h"
#include "store/picture_keys.h"

struct sqlite3;
struct sqlite3_stmt;

namespace companion {

// The schema this program writes; a database of a higher version is refused. A writer's opening
// brings one of version 1 (no picture keys, one picture per name) up to it in one transaction;
// a reader reads such a store as it is, with no picture keys.
inline constexpr int kSchemaVersion = 2;
// PRAGMA application_id of a companion store ("TVRC"), which tells it from another database.
inline constexpr std::int32_t kApplicationId = 0x54565243;

// From how many rows on a change counts as a large batch, which gets a larger page cache and,
// when at least as large as the store, has the index by content made anew after its rows go in.
// 0 restores the default (65,536); tests set a few rows to take that way with small batches.
void SetLargeBatchRows(std::size_t rows);

enum class Kind : int {
  EightThreeFingerprint = 0,
  FullName = 1,
  // A batch of both kinds of name keeps its full names out of sight until its 8.3 records are
  // counted: a full name it adds is staged, one it deletes is marked for removal, and one mark
  // says which 8.3 record tells whether the batch ended (key "add": the record of a name it
  // added is there; key "delete": the record of a name it deleted is gone; name, ext and date:
  // that record's). No query of the kinds above sees them.
  StagedFullName = 2,
  BatchMark = 3,
  StagedRemoval = 4,
  // A further picture of a name (see the top). Staged, like a full name, in a batch of both
  // kinds; marked for removal, likewise, when a pass deletes its name.
  FurtherPicture = 5,
  StagedFurtherPicture = 6,
  StagedFurtherRemoval = 7,
};

// Which kind of name owns a further picture.
enum class Owner : char { EightThree = '8', Full = 'F' };
// The key of the further pictures of one name: the owner's kind, the length of its key (four
// bytes, high first) and the key, so that the pictures of one name sort together and no name's
// keys begin with another's.
std::string FurtherPicturesOf(Owner owner, std::string_view owner_key);
// The key of one further picture: FurtherPicturesOf and the picture's size and hash, high first,
// so that one picture is kept once under a name.
std::string FurtherPictureKey(Owner owner, std::string_view owner_key, const names::Fingerprint& fingerprint);
// The owner of a further picture's key; nothing when the key is not one.
std::optional<std::pair<Owner, std::string>> OwnerOfFurtherPicture(std::string_view key);

struct Row {
  Kind kind = Kind::FullName;
  std::string key;
  std::string name;  // full name: as spelt when added; 8.3: the file name it was added by
  std::string ext;   // 8.3 only: the record's ext, as stored (empty for full names)
  std::string date;  // full name: its date; 8.3: the record's date
  std::optional<names::Fingerprint> fingerprint;
  fullcat::PictureKeys picture = {};
};

enum class OpenStatus {
  Opened,
  Missing,  // no file, and it was not to be created
  Refused,  // not a plain file, not a database, damaged, foreign or newer: see Error()
};

class Store {
 public:
  Store() = default;
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens the database at hostPath, creating it when create is set and it is missing.
  // write: opened for reading and writing (else read-only). busyMs: how long a call waits for
  // another program's transaction. A reader that may write the file and its folder has it open
  // for writing all the same, and writes nothing but the rollback of a journal that a writer
  // stopped in mid-commit left hot; one that may not reads the last committed state from a
  // private copy of the file and that journal, rolled back.
  OpenStatus Open(const std::string& hostPath, bool write, bool create, int busyMs);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  bool Writable() const { return write_; }

  // What the last failure was, in words ("it is not a database", "disk I/O error").
  const std::string& Error() const { return error_; }
  // The system's errno under the last failure, where a call of the system failed (0 otherwise).
  int SystemError() const { return syserror_; }
  // Whether the last failure was only another program's transaction outlasting the wait.
  bool Busy() const;
  // Whether the file at the path is still the one that was opened (not removed or replaced).
  bool StillThere();

  // Holds one read transaction across the calls that follow, until EndRead or a change: they then
  // take the lock and look at the file once, not each on its own. Meanwhile other programs wait
  // to write (up to busyMs). Does nothing when a transaction is open already.
  void BeginRead();
  void EndRead();
  // Whether a transaction is open (one of BeginRead, or a change's).
  bool InTransaction() const;

  // The row of (kind, key): true with *row filled, false when absent or on failure (Error() then
  // not empty; it is cleared at every call).
  bool Get(Kind kind, std::string_view key, Row* row);
  // Rows whose fingerprint has this size and hash, in key order (kind first), at most limit of
  // them (-1: all). False on failure.
  bool ByContent(std::uint64_t size, const names::ContentHash& hash, std::vector<Row>* rows, int limit = -1);
  // Rows whose picture keys hold this image data, in key order (kind first), at most limit of
  // them (-1: all). False on failure.
  bool ByImage(const names::ContentHash& image, std::vector<Row>* rows, int limit = -1);
  // Rows whose perceptual fingerprint is within max_distance bits (at most 3 * 2 + 2) of one of
  // the query's turns, each once, nearest first (then in key order); distances[i] is rows[i]'s.
  // Looked up by three blocks of the fingerprint, each in an index of its own: two fingerprints
  // that differ in at most 8 bits differ in at most 2 of one block. False on failure.
  bool Lookalikes(const fullcat::LookalikeQuery& query, int max_distance, std::vector<Row>* rows,
                  std::vector<int>* distances);
  // The rows whose perceptual fingerprint is one of looks, each once with its distance to the
  // nearest turn of query, nearest first (then in key order): the look-alikes that a caller's own
  // index of every look (AllLooks) found, read by their fingerprints alone. False on failure.
  bool ByLooks(std::span<const std::uint64_t> looks, const fullcat::LookalikeQuery& query, std::vector<Row>* rows,
               std::vector<int>* distances);
  // Every perceptual fingerprint kept, once for each row that has one, in no order.
  bool AllLooks(std::vector<std::uint64_t>* looks);

  // The log of looks as it stands (see the top); all zero when there is none.
  struct LookLog {
    std::int64_t id = 0;     // drawn when the log began
    bool whole = false;      // every commit since then logged its looks
    std::int64_t last = 0;   // the number of its last mark (0: none)
    std::int64_t token = 0;  // that mark's token
  };
  bool ReadLookLog(LookLog* log);
  // The token of the mark numbered mark: false, with Error() empty, when there is no such mark.
  bool LookLogMark(std::int64_t mark, std::int64_t* token);
  // The looks logged after the mark numbered after (in the order logged).
  bool LooksLoggedAfter(std::int64_t after, std::vector<std::uint64_t>* looks);
  // Every row of kind whose key begins with prefix, in key order.
  bool WithPrefix(Kind kind, std::string_view prefix, std::vector<Row>* rows);
  // At most limit rows of kind from the first whose key is at or after start, in key order.
  bool ListFrom(Kind kind, std::string_view start, int limit, std::vector<Row>* rows);
  // Every key of kind, in key order.
  bool Keys(Kind kind, std::vector<std::string>* keys);
  // Whether any row of kind is kept (false also on failure, with Error() set).
  bool Any(Kind kind);
  // The number of rows of kind; -1 on failure. Full names are counted once by the writer that
  // changes them, so that this costs a read of two rows, not of every row.
  std::int64_t Count(Kind kind);

  // Changes, each group in one transaction that is on disk when the call returns true. When the
  // commit fails, what every later reader will see decides: true when the change is there all
  // the same, false when it is not.
  // A row whose (kind, key) is taken is left as it is and its inserted[] entry is false.
  struct Change {
    std::span<const std::string> remove_eight_three = {};  // keys of kind 8.3 to delete first
    std::span<const std::string> remove_full = {};         // keys of full names to delete first
    std::span<const std::string> remove_further = {};      // keys of further pictures to delete first
    std::span<const std::string> remove_further_of = {};   // FurtherPicturesOf whose rows all go first
    std::span<const Row> insert = {};
    std::optional<bool> unconfirmed = std::nullopt;  // sets or clears the mark below when given
    std::optional<bool> keys_composed = std::nullopt;  // likewise the mark of KeysComposed
    // The rows of the log of looks numbered below it go: a file of looks holds them.
    std::optional<std::int64_t> forget_looks_before = std::nullopt;
    // What becomes of the staged rows and the batch mark, after the rest of the change: Commit
    // makes each staged full name an entry (unless its key is taken) and removes the full names
    // marked for removal; Commit and Drop then remove every staged row and the mark.
    enum class Staged { Keep, Commit, Drop };
    Staged staged = Staged::Keep;
  };
  bool Apply(const Change& change, std::vector<bool>* inserted = nullptr);

  // The mark that 8.3 fingerprints were committed for a batch of records that was not yet seen to
  // end: set before such a batch, cleared after it. Found set at an opening, it says that a crash
  // may have left fingerprints without records.
  bool Unconfirmed(bool* set);
  // The mark that the keys of full names are those of their composed spellings (store/detail/composed_keys.h).
  bool KeysComposed(bool* set);

 private:
  bool Fail(const char* what);
  bool ReadMark(const char* name, bool* set);
  bool Prepare(sqlite3_stmt** statement, const char* sql);
  bool Exec(const char* sql);
  bool CheckSchema(bool empty);
  // Brings a store of schema 1 up to kSchemaVersion, in one transaction.
  bool Migrate();
  int version_ = kSchemaVersion;  // of the open store's schema
  void SealPages(bool empty);
  // What the file says of itself before any table of it is read.
  struct Marks {
    std::int64_t tables = 0, application = 0, version = 0, pages = 0, page_size = 0;
    bool Empty() const { return tables == 0 && application == 0 && version == 0; }
  };
  bool ReadMarks(Marks* marks);
  // Whether marks name a schema this program can use; error_ says why not.
  bool Ours(const Marks& marks);
  bool Step(sqlite3_stmt* statement, bool* row);
  // Whether a change whose commit failed is there all the same.
  bool Landed(const Change& change, const std::vector<bool>& attempted);
  // The file change counter of the database's header, which every commit moves on by one.
  bool ChangeCounter(std::uint32_t* counter);
  // The number of full names as the last commit that kept it wrote it: false when none did, or
  // a later commit did not keep it. *counter is the file's change counter when it was read.
  bool KeptFullCount(std::int64_t* count, std::uint32_t* counter);

  sqlite3* db_ = nullptr;
  // Prepares *statement from sql unless it is prepared already; a failure says the file is damaged.
  bool Ready(sqlite3_stmt** statement, const std::string& sql);
  OpenStatus OpenOnce(const std::string& hostPath, bool write, bool create, int busyMs, bool rollBackOnly = false);
  // For a reader that may not write: the last committed state, from a private copy of the file
  // and its hot journal, rolled back.
  OpenStatus OpenCommittedCopy(const std::string& hostPath, int busyMs);
  std::string copy_folder_;  // that copy's folder, removed at Close

  bool write_ = false;
  int lastcode_ = 0;  // the extended code of the last failure
  int syserror_ = 0;  // the errno under it, when a call of the system failed
  void ClearError() {
    error_.clear();
    syserror_ = 0;
  }
  std::string path_;
  std::uint64_t device_ = 0, inode_ = 0;
  std::string error_;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* by_content_ = nullptr;
  sqlite3_stmt* by_image_ = nullptr;
  sqlite3_stmt* with_prefix_ = nullptr;
  sqlite3_stmt* remove_prefix_ = nullptr;
  sqlite3_stmt* look_[3] = {nullptr, nullptr, nullptr};  // the look-up of each block of Lookalikes
  sqlite3_stmt* by_look_ = nullptr;
  // The rows of found ((kind, key) and distance), each once, nearest first, into rows.
  bool RowsOfLooks(std::vector<std::pair<std::pair<int, std::string>, int>>& found, std::vector<Row>* rows,
                   std::vector<int>* distances);
  sqlite3_stmt* list_ = nullptr;
  sqlite3_stmt* keys_ = nullptr;
  sqlite3_stmt* count_ = nullptr;
  sqlite3_stmt* any_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* get_state_ = nullptr;
  sqlite3_stmt* set_state_ = nullptr;
  sqlite3_stmt* full_count_ = nullptr;
  sqlite3_stmt* set_full_count_ = nullptr;
  sqlite3_stmt* log_look_ = nullptr;
  sqlite3_stmt* log_state_ = nullptr;  // prepared once the log is there
  sqlite3_stmt* log_mark_ = nullptr;
  sqlite3_stmt* log_after_ = nullptr;
  // Logs the looks of what this change inserted and its mark, beginning a new log when the last
  // commit did not stamp it; counter: the change counter before this commit.
  bool LogLooks(const Change& change, const std::vector<bool>& inserted, std::uint32_t counter);
  bool HasLookLog(bool* has);
};

}  // namespace companion
