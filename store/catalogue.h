#pragma once
// One catalogue of 8.3 names: its files in a home folder ("compfile.dat", "compfile.idx" and the
// files kept beside them), the sorted table of its names, its lock and its open batch of adds.
// Every operation returns what it found and a status (store_status.h), and shows nothing: the
// window's Fcp calls (FCP.h) are its face that shows the messages. What each operation does, and
// which failure gives which text, is documented with its Fcp call; here are the answers.
//
// Several catalogues may be open in one program, each on its own folder: each keeps its own
// table, files and lock, and takes turns with the others as another program's would. They reach
// the files through the one table of host calls in use (hostfiles.h), as everything else does.
// One thread uses a catalogue, one operation at a time.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/fileio.h"
#include "store/cataloguelock.h"
#include "store/filehandle.h"
#include "store/livetable.h"
#include "store/namekey.h"
#include "store/pendingrecords.h"
#include "store/recform.h"
#include "store/store_status.h"

struct JournalIntent;
struct DeletePlan;

// What a lookup of a name found. Absent and past the end are answers; Failed is none (the
// status says why, and the record was not read).
enum class Lookup { Found, Absent, PastEnd, Empty, Failed };
// What became of a name given to change, add or delete.
enum class Changed { Done, Absent, Failed };
enum class Added { Added, Present, Failed };
// A resequence: done, nothing to do (an empty catalogue), or failed.
enum class Resequenced { Done, Empty, Failed };

class AddBatch;

class Catalogue {
 public:
  Catalogue() = default;
  ~Catalogue() { Close(); }
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  // Fcpopen. A catalogue that is open is closed first.
  StoreStatus Open(std::string_view homedir, FcpAccess access = FcpAccess::Write);
  // Fcpquit.
  void Close();
  bool isopen() const { return isopen_; }
  const std::string& home() const { return home_; }

  void SetLockWait(int milliseconds) { lockwait_ms_ = milliseconds < 0 ? 0 : milliseconds; }
  int lockwait() const { return lockwait_ms_; }

  // FcpHold and FcpRelease; FcpKeepReadersOut and FcpLetReadersIn; FcpRefresh.
  StoreStatus Hold(FcpAccess access);
  void Release();
  StoreStatus KeepReadersOut();
  void LetReadersIn();
  StoreStatus Refresh();

  // Fcpcount.
  std::int32_t count() const { return idxcnt_; }

  // Fcpget: Found reads the whole stored record into rec, which is otherwise unchanged.
  StoreAnswer<Lookup> Get(recform* rec);
  // Fcplist: how many names were copied (0 when the status failed).
  StoreAnswer<int> List(const char* start, tabform* out, int count);
  // Fcpchg.
  StoreAnswer<Changed> Change(const recform& rec);
  // Fcpdel.
  StoreAnswer<Changed> Delete(const char* picid);
  // FcpdelMany: results, when given, gets one of 0 deleted, 1 not in the catalogue, 2 not
  // deleted because the call failed, for each name.
  StoreStatus DeleteMany(std::span<const std::string_view> names, std::vector<int>* results);
  // FcpSeq.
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

// A batch of adds to one catalogue: it takes the catalogue's lock to write when it begins and
// gives it up when it ends, and its adds become durable together at its end (see Fcpadd for the
// order of writes and what a failure undoes). expected is how many adds are to come, at most: the
// batch makes the table room for them, and holds their records in memory to write them in large
// blocks. Another operation on the catalogue that moves records (a delete, a resequence) ends the
// open batch first; the adds that come after it begin a batch of their own.
class AddBatch {
 public:
  AddBatch(Catalogue& catalogue, std::int64_t expected);
  // Ends the batch if End was not called; a failure then has no one to be told to.
  ~AddBatch();
  AddBatch(const AddBatch&) = delete;
  AddBatch& operator=(const AddBatch&) = delete;

  // Adds rec unless its name is present, the batch's own earlier adds included. Not durable
  // before End.
  StoreAnswer<Added> Add(const recform& rec);
  // Makes the batch durable, or undoes all of it: how many of its adds are on disk and counted.
  // A batch that ended already answers 0 and Ok.
  StoreAnswer<std::int32_t> End();

 private:
  StoreStatus Begin();
  Catalogue& catalogue_;
  std::int64_t expected_;
  std::int64_t tried_ = 0;         // adds so far: the room that the rest of the batch still needs
  std::uint64_t serial_ = 0;       // the catalogue's batch this one holds (0: none)
  bool ended_ = false;
};

// The program's own catalogue: the one that the Fcp calls (FCP.h) and the layer of full names
// (full_catalogue.h) work on.
Catalogue& ProgramCatalogue();
