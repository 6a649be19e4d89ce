#pragma once
// What a Catalogue (catalogue.h) is made of: its files, table, lock and open batch, and the
// steps of its operations, each in the file of its phase (catalogue_open.cpp: opening and
// loading; catalogue_session.cpp: taking turns with other programs; catalogue_lookup.cpp;
// catalogue_batch.cpp: a batch of adds; catalogue_delete.cpp: deleting with the journal;
// catalogue_resequence.cpp).
//
// Private to the store.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/fileio.h"
#include "store/catalogue.h"
#include "store/detail/cataloguelock.h"
#include "store/detail/filehandle.h"
#include "store/detail/livetable.h"
#include "store/detail/namekey.h"
#include "store/detail/pendingrecords.h"
#include "store/detail/recform.h"
#include "store/store_status.h"

struct JournalIntent;
struct DeletePlan;

class AddBatch;
class HostFiles;

// Installs files (when given) as the host calls in use for the length of one operation, and puts
// back the table that was in use before.
class UsingHostFiles {
 public:
  explicit UsingHostFiles(HostFiles* files);
  ~UsingHostFiles();
  UsingHostFiles(const UsingHostFiles&) = delete;
  UsingHostFiles& operator=(const UsingHostFiles&) = delete;

 private:
  HostFiles* files_;
  HostFiles* before_ = nullptr;
};

class CatalogueCore {
 public:
  CatalogueCore() = default;
  ~CatalogueCore() { Close(); }
  CatalogueCore(const CatalogueCore&) = delete;
  CatalogueCore& operator=(const CatalogueCore&) = delete;

  // The operations of Catalogue, which hands each call to these (catalogue.h).
  StoreStatus Open(std::string_view homedir, FcpAccess access = FcpAccess::Write);
  void Close();
  bool isopen() const { return isopen_; }
  const std::string& home() const { return home_; }

  void SetLockWait(int milliseconds) { lockwait_ms_ = milliseconds < 0 ? 0 : milliseconds; }
  int lockwait() const { return lockwait_ms_; }

  StoreStatus Hold(FcpAccess access);
  void Release();
  StoreStatus KeepReadersOut();
  void LetReadersIn();
  StoreStatus Refresh();

  std::int32_t count() const { return idxcnt_; }

  StoreAnswer<Lookup> Get(recform* rec);
  StoreAnswer<int> List(const char* start, tabform* out, int count);
  StoreAnswer<Changed> Change(const recform& rec);
  StoreAnswer<Changed> Delete(const char* picid);
  StoreStatus DeleteMany(std::span<const std::string_view> names, std::vector<int>* results);
  StoreAnswer<Resequenced> Resequence();

 private:
  friend class AddBatch;
  // What the files looked like when the table last matched them. Any other program's change
  // moves the number in compfile.gen, or at least a size, time or inode of the data or index file.
  struct Stamp {
    FileFacts data, index;
    std::uint64_t changes = 0, rewrites = 0;  // compfile.gen
    bool operator==(const Stamp&) const = default;
  };
  struct Generation {
    std::uint64_t changes = 0;
    std::uint64_t rewrites = 0;
  };
  class Operation;

  // The files an opening opens, closed again unless it succeeds.
  struct CatalogueFiles {
    FileHandle data, index, gen;
  };

  // Opening and loading (catalogue_open.cpp).
  StoreStatus LoadCatalogue();
  StoreStatus SettleJournalFirst(bool writing);
  StoreStatus SettleLeftChange(HFILE data, HFILE index, const JournalIntent& intent);
  StoreStatus OpenFiles(bool writing, CatalogueFiles* files);
  bool MapTableFile(std::int32_t count, bool writing, const TableStamp& want, std::optional<std::string>* readertable);
  StoreStatus LoadTable(HFILE data, std::int32_t count, bool writing, const TableStamp& want);
  StoreStatus RebuildTable();
  void CloseFiles();

  // Taking turns with other programs (catalogue_session.cpp).
  StoreStatus Enter(LockMode mode);
  void Leave();
  StoreStatus TakeLock(LockMode mode);
  bool StillServes(const Stamp& now) const;
  void KeepTableFile();
  Generation ReadGeneration() const;
  void RaiseGeneration(bool rewrite);
  Stamp CurrentStamp() const;
  // What a table file must say to stand for the catalogue of count records whose files look like stamp.
  static TableStamp TableStampOf(const Stamp& stamp, std::int32_t count);
  CatalogueLock::Result BeginRewriteRaised();
  void EndRewriteUnlessKept();
  StoreStatus ReadersInTheWay();
  // The first live entry of key. A table file that fails a check on the way is passed over for
  // the records, once.
  StoreStatus FindLive(SearchKey key, std::optional<TableEntry>* found);
  Lookup Locate(SearchKey key, TableEntry* entry) const;

  // The open batch of adds (catalogue_batch.cpp).
  bool BatchOpen() const { return batchopen_ || idxcnt_ != durablecnt_ || batchfault_ != 0; }
  void StartBatch(std::int64_t expected);
  UINT PlaceRecord(const recform& rec);
  StoreAnswer<Added> AddEntry(const recform& rec, bool moreToCome);
  UINT WritePending(bool atAdd);
  UINT MakeBatchDurable(bool* countWritten, bool atAdd = false);
  void DropBatchEntries();
  UINT EndBatch(bool atAdd = false);

  // Deleting, through the journal (catalogue_delete.cpp).
  UINT MoveAndCount(const JournalIntent& intent, bool journalled, std::int32_t oldcount, std::int32_t newcount);
  UINT CloseUpWithJournal(std::int32_t slot);
  UINT CloseUpManyWithJournal(const DeletePlan& plan);
  StoreStatus CloseUpFailed(UINT failed);
  StoreStatus PlanDeleteMany(std::span<const std::string_view> names, std::vector<int>& outcome,
                             std::vector<std::int32_t>* vslots, DeletePlan* plan);

  // Resequencing (catalogue_resequence.cpp).
  StoreStatus MakeWorkFile(HFILE* work);
  StoreStatus CopyInTableOrder(HFILE work);
  StoreStatus CopyBack(HFILE work);
  std::vector<std::int32_t> EntriesToDelete(std::span<const std::string_view> names, std::vector<int>& results,
                                            bool* damaged);

  HFILE hkey_ = HFILE_ERROR;      // the data file, open for reading and writing while the store is open
  HFILE hidx_ = HFILE_ERROR;      // the index file, likewise
  HFILE hgen_ = HFILE_ERROR;      // "compfile.gen": a number every writer raises after each change, so that
                                  // another program sees at once that its table is out of date
  LiveTable table_;               // the name table
  std::int32_t idxcnt_ = 0;       // records in the catalogue, and live entries of the table
  std::int32_t durablecnt_ = 0;   // the count on disk. Slots durablecnt_ to idxcnt_ - 1 hold the adds of the
                                  // open batch: written, but neither flushed nor counted on disk yet.
  PendingRecords pending_;        // the open batch's records not written yet: they go in blocks
  UINT batchfault_ = 0;           // a block of the open batch could not be written: the batch is undone at
                                  // its end, whose add shows this message (0: no fault)
  bool batchopen_ = false;        // an AddBatch holds the lock from its beginning to its end
  std::uint64_t batchserial_ = 0; // raised whenever a batch begins, so that an AddBatch whose batch another
                                  // operation ended begins its own again
  std::int32_t batchbase_ = 0;    // the count on disk when the open batch took the lock
  std::int32_t batchfirst_ = 0;   // the virtual slot of the open batch's first add
  bool unflushed_ = false;        // the data file was written in place (a rewrite, a delete's moves)
                                  // since it was last flushed
  std::int64_t appendpos_ = -1;   // the data file's position after the last add, when nothing has moved it
                                  // since; -1 otherwise. Adds in a row then write without positioning.
  std::string home_;              // the home folder the store was opened in
  FcpAccess access_ = FcpAccess::Write;
  CatalogueLock folderlock_;      // the catalogue's lock, held for one operation (or one batch) at a time
  bool isopen_ = false;           // Open succeeded and Close has not been called since
  bool changed_ = false;          // this program changed the files since it last took the lock
  bool rewrote_ = false;          // and moved or took away counted records
  bool untrusted_ = false;        // the files may not match the table: it is built again before any use
  bool journalleft_ = false;      // a finished change's journal could not be made void; no change
                                  // may follow until it is
  bool loadedtowrite_ = false;    // the files are open for writing (else only for reading)
  int lockwait_ms_ = 5000;        // how long to wait for another program's lock
  bool skipderived_ = false;      // the table file failed a check: the next build reads the records
  int holds_ = 0;                 // Hold not yet released: the lock stays from one operation to the next
  bool readersout_ = false;       // KeepReadersOut: the rewriter's mark stays up until LetReadersIn
  Stamp loadedstamp_;
};

