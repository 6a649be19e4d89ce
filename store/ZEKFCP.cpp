// The window's calls of the catalogue store: each does what the program's Catalogue does, shows
// what its status says (one message, owned by hwnd) and returns the result the callers have
// always had. A batch of adds is counted down by the callers' more; here it is an AddBatch.

#include "store/FCP.h"

#include <optional>

#include "store/catalogue.h"
#include "store/storemsg.h"

namespace {

std::optional<AddBatch> batch;  // the batch of adds that Fcpadd's more counts down
std::int32_t batchadded = 0;    // records the last ended batch made durable
bool busy = false;              // the last call failed only because another program held the lock

// Shows what status says, and notes whether the catalogue was only busy.
const StoreStatus& Told(HWND hwnd, const StoreStatus& status) {
  busy = status.busy();
  ShowStatus(hwnd, status);
  return status;
}

}  // namespace

Catalogue& ProgramCatalogue() {
  static Catalogue catalogue;
  return catalogue;
}

int Fcpopen(HWND hwnd, LPCSTR homedir, FcpAccess access) {
  if (ProgramCatalogue().isopen()) Fcpquit();
  return Told(hwnd, ProgramCatalogue().Open(homedir ? homedir : "", access)).ok() ? 0 : 1;
}

void FcpSetLockWait(int milliseconds) { ProgramCatalogue().SetLockWait(milliseconds); }
int FcpLockWait() { return ProgramCatalogue().lockwait(); }

int FcpHold(HWND hwnd, FcpAccess access) { return Told(hwnd, ProgramCatalogue().Hold(access)).ok() ? 0 : 1; }
void FcpRelease() { ProgramCatalogue().Release(); }

int FcpKeepReadersOut(HWND hwnd) { return Told(hwnd, ProgramCatalogue().KeepReadersOut()).ok() ? 0 : 1; }
void FcpLetReadersIn() { ProgramCatalogue().LetReadersIn(); }

int FcpRefresh() {
  // Nobody asked for this look: its failure is counted but not shown.
  const QuietMessages quiet;
  return Told(0, ProgramCatalogue().Refresh()).ok() ? 0 : 1;
}

bool FcpBusy() { return busy; }
std::int32_t Fcpcount() { return ProgramCatalogue().count(); }
std::int32_t FcpBatchAdded() { return batchadded; }

void Fcpquit() {
  // A batch left unfinished is made durable as the catalogue closes; no one is left to tell.
  ProgramCatalogue().Close();
  batch.reset();
}

int Fcpget(HWND hwnd, recform* filerec) {
  const StoreAnswer<Lookup> got = ProgramCatalogue().Get(filerec);
  Told(hwnd, got.status);
  switch (got.result) {
    case Lookup::Found: return 0;
    case Lookup::Absent: return 1;
    case Lookup::PastEnd: return 2;
    case Lookup::Empty: return -1;
    case Lookup::Failed: break;
  }
  return 1;
}

int Fcplist(HWND hwnd, LPCSTR startrec, tabform* outrec, int count) {
  const StoreAnswer<int> listed = ProgramCatalogue().List(startrec, outrec, count);
  Told(hwnd, listed.status);
  return listed.result;
}

int Fcpchg(HWND hwnd, const recform* filerec) {
  const StoreAnswer<Changed> changed = ProgramCatalogue().Change(*filerec);
  Told(hwnd, changed.status);
  return changed.result == Changed::Done ? 0 : 1;
}

int Fcpadd(HWND hwnd, const recform* filerec, int more) {
  if (!batch) batch.emplace(ProgramCatalogue(), more > 0 ? std::int64_t{more} + 1 : 1);
  const StoreAnswer<Added> added = batch->Add(*filerec);
  Told(hwnd, added.status);
  int result = added.result == Added::Added ? 0 : added.result == Added::Present ? 1 : 2;
  if (more > 0) return result;
  // The batch ends. Each call shows one message at most: a failed add of its own has shown it.
  const StoreAnswer<std::int32_t> ended = batch->End();
  batch.reset();
  batchadded = ended.result;
  if (ended.status.failed()) {
    if (result != 2) Told(hwnd, ended.status);
    result = 2;
  }
  return result;
}

int Fcpdel(HWND hwnd, LPCSTR picid) {
  const StoreAnswer<Changed> deleted = ProgramCatalogue().Delete(picid);
  Told(hwnd, deleted.status);
  return deleted.result == Changed::Done ? 0 : 1;
}

int FcpdelMany(HWND hwnd, std::span<const std::string_view> names, std::vector<int>* results) {
  return Told(hwnd, ProgramCatalogue().DeleteMany(names, results)).ok() ? 0 : 1;
}

int FcpSeq(HWND hwnd, LPCSTR /*homedir*/) {
  const StoreAnswer<Resequenced> done = ProgramCatalogue().Resequence();
  Told(hwnd, done.status);
  return done.result == Resequenced::Done ? 1 : 0;
}
