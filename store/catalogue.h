#pragma once
// One catalogue of 8.3 names: its files in a home folder ("compfile.dat", "compfile.idx" and the
// files kept beside them), the sorted table of its names, its lock and its open batch of adds.
// Every operation returns what it found and a status (store_status.h), and shows nothing: the
// window's Fcp calls (FCP.h) are its face that shows the messages. What each operation does, and
// which failure gives which text, is documented with its Fcp call; here are the answers.
//
// Several catalogues may be open in one program, each on its own folder: each keeps its own
// table, files and lock, and takes turns with the others as another program's would. A catalogue
// reaches its files through the host calls it was handed (hostfiles.h), or through the table in
// use when it was handed none, as everything else does. One thread uses a catalogue, one
// operation at a time.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/detail/recform.h"
#include "store/store_status.h"

// What a lookup of a name found. Absent and past the end are answers; Failed is none (the
// status says why, and the record was not read).
enum class Lookup { Found, Absent, PastEnd, Empty, Failed };
// What became of a name given to change, add or delete.
enum class Changed { Done, Absent, Failed };
enum class Added { Added, Present, Failed };
// A resequence: done, nothing to do (an empty catalogue), or failed.
enum class Resequenced { Done, Empty, Failed };

class CatalogueCore;
class HostFiles;

class Catalogue {
 public:
  // files: the host calls that every file call of its operations goes through, for as long as
  // the operation lasts; the caller keeps it alive. nullptr: the table in use (CurrentHostFiles).
  explicit Catalogue(HostFiles* files = nullptr);
  ~Catalogue();  // closes it, as Close does
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  // Fcpopen. A catalogue that is open is closed first.
  StoreStatus Open(std::string_view homedir, FcpAccess access = FcpAccess::Write);
  // Fcpquit: an unfinished batch is made durable, and nobody is told if that fails.
  void Close();
  bool isopen() const;

  // FcpSetLockWait and FcpLockWait.
  void SetLockWait(int milliseconds);
  int lockwait() const;

  // FcpHold and FcpRelease; FcpKeepReadersOut and FcpLetReadersIn; FcpRefresh.
  StoreStatus Hold(FcpAccess access);
  void Release();
  StoreStatus KeepReadersOut();
  void LetReadersIn();
  StoreStatus Refresh();

  // Fcpcount.
  std::int32_t count() const;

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
  // FcpSeq: Done, or Empty when there was nothing to rewrite.
  StoreAnswer<Resequenced> Resequence();

 private:
  friend class AddBatch;
  HostFiles* files_;
  std::unique_ptr<CatalogueCore> core_;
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
