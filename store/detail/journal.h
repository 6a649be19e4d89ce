#pragma once
// The journal "compfile.jnl": the intent of a change that rewrites records of the data file in
// place, made durable before the first record is touched, so that a failure or a crash at any
// moment of the change can be undone or finished at the next opening, torn writes included.
//
// A delete closes up the data file over one slot: the journal holds the new contents of every slot
// that changes (the after-image) and the record that goes, from which the old contents follow.
// Its change is decided by the count: until the smaller count is on disk the delete is undone,
// once it is, finished. A resequence writes the records in table order into the work file
// "compfile.tmp" first; the journal then names it (its length and checksum), and the copy back
// into the data file is always finished.
//
// A delete of many records (DeleteMany) closes up every gap in one pass: the journal holds the
// after-image from the first gap to the last slot that changes, and then each deleted record that
// stood in that range with its slot, from which the old contents follow; the count decides as for
// a single delete.
//
// The journal is a new file each time, created exclusively, and made void (its header zeroed and
// flushed) before it is removed, so that no journal that survives a crash can be replayed over a
// later change.
//
// Private to the store.

#include <cstdint>
#include <string>

#include "platform/kernel/wintypes.h"
#include "store/detail/deleteplan.h"
#include "store/store_status.h"

enum class JournalKind : std::uint32_t { CloseUp = 1, Resequence = 2, DeleteMany = 3 };

struct JournalIntent {
  JournalKind kind = JournalKind::CloseUp;
  std::int32_t oldcount = 0;   // the count before the change
  std::int32_t newcount = 0;   // the count after it
  std::int32_t firstslot = 0;  // the first slot that changes
  std::int32_t records = 0;    // how many slots change from firstslot on
  char removed[30] = {};       // CloseUp: the record that goes (the old contents of firstslot)
  std::int32_t removedcount = 0;  // DeleteMany: the deleted records behind the after-image
  std::uint64_t payloadhash = 0;  // of the after-image: in the journal (CloseUp) or the work file
};

// What opening finds.
enum class JournalState {
  None,     // no journal, or a void one (removed now where the store may write)
  Pending,  // a whole journal: its change must be finished or undone before anything is read
  Refused,  // something that is not a plain file stands where the journal would (message shown)
};

// The paths of the journal and work file in homedir.
std::string JournalPath(const std::string& homedir);
std::string WorkFilePath(const std::string& homedir);

// Writes the journal of a close-up: intent (its kind and checksum are filled in) and the after-image, which is read
// from data, slots firstslot + 1 to firstslot + records (the records that move down one slot).
// The journal is flushed, and the folder, before this returns 0. Returns the message to show on
// failure (11 writing, 12 reading, 15 memory; 5 when the journal's name is taken), with no journal
// left behind.
UINT WriteCloseUpJournal(const std::string& homedir, HFILE data, JournalIntent& intent);

// Writes the journal of a delete of many records as plan says: the after-image of slots
// plan.firstslot to plan.lastslot(), read from data, and the deleted records in that range with
// their slots. Fills in intent. The journal is flushed, and the folder, before this returns 0.
// Returns the message to show on failure (as WriteCloseUpJournal), with no journal left behind.
// REQUIRES: plan.records > 0.
UINT WriteDeleteManyJournal(const std::string& homedir, HFILE data, const DeletePlan& plan, JournalIntent& intent);

// Writes the journal of a resequence whose work file holds intent.records records (the work
// file must be flushed already); fills in intent's kind and checksum. Returns 0 or the message to show, with no journal left behind.
UINT WriteResequenceJournal(const std::string& homedir, HFILE work, JournalIntent& intent);

// Looks for a journal in homedir. Pending fills intent. A journal that cannot be read or is not
// whole is void: the change never began, and it is removed when removeVoid is set. Refused and
// unreadable ones say why in failure.
JournalState FindJournal(const std::string& homedir, bool removeVoid, JournalIntent* intent, StoreStatus* failure);

// Writes the after-image of a pending journal into data and flushes it: the change is made, as
// far as the data file goes. Returns 0 or the message to show.
UINT ApplyJournal(const std::string& homedir, HFILE data, const JournalIntent& intent);

// Finishes or undoes the change of a pending journal on data and index, so that both files hold
// a sound catalogue again, and flushes them. Returns 0, or the message to show when a read, write
// or flush fails (the journal then stays, and the next opening tries again). The journal itself
// is not removed: ClearJournal does that.
UINT SettleJournal(const std::string& homedir, HFILE data, HFILE index, const JournalIntent& intent);

// Makes the journal void and removes it. Returns 0, or the message to show when it could not be
// made void (the change is settled, but the journal must not be left to replay later).
UINT ClearJournal(const std::string& homedir);
