#include "store/full_catalogue.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <cstring>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "names/case_fold.h"
#include "names/catalogue_name.h"
#include "platform/kernel/dospath.h"
#include "store/catalogue.h"
#include "store/detail/companion.h"
#include "store/detail/companion_records.h"
#include "store/detail/composed_keys.h"
#include "store/detail/lookalike_file.h"
#include "store/detail/pending_fingerprints.h"

namespace fullcat {

static std::vector<Entry> Pictures(StoreStatuses& told, const Entry& entry);

namespace {

using companion::Kind;
using companion::Row;
using names::CatalogueName;
using names::Fingerprint;
using names::NameKind;
using companion::Owner;

struct Layer {
  bool opened = false;      // Open returned 0
  bool write = false;
  bool refused = false;     // the companion store exists but cannot be used: problem says why
  std::string problem;
  int problem_error = 0;    // the errno under it, when a call of the system refused it
  std::string path;         // the companion store's path as the caller gave the folder (DOS or host)
  companion::Store store;
  std::string host;                 // the companion store's host path, once opened
  PendingFingerprintsLock pending;  // a writer's, on that file: opened when first needed
};
Layer layer;

// The lock is wanted only around fingerprints not yet confirmed, so most commands never open it.
PendingFingerprintsLock& Pending() {
  if (!layer.pending.IsOpen()) layer.pending.Open(layer.host);
  return layer.pending;
}

bool Usable() { return layer.store.IsOpen(); }

// Why the companion store cannot answer, after a failed call or for a refused store: its text
// names the store, and error is the system's errno where a call of the system failed.
StoreStatus ProblemStatus(const std::string& what, int error = 0) {
  return StoreStatus::Text(CompanionUnusableText(layer.path, what), error);
}
void Problem(StoreStatuses& told, const std::string& what) { told.Add(ProblemStatus(what)); }

// The companion store's last failure, with its errno; only busy when another program's
// transaction outlasted the wait.
void StoreFailed(StoreStatuses& told) {
  StoreStatus status = ProblemStatus(layer.store.Error(), layer.store.SystemError());
  if (layer.store.Busy()) status.kind = StoreStatus::Kind::Busy;
  told.Add(status);
}

// A refused store's reason, as it was found at the opening.
void Refused(StoreStatuses& told) { told.Add(ProblemStatus(layer.problem, layer.problem_error)); }

// Why the companion store takes no change: it was refused, or opened for reading only.
void ReadOnly(StoreStatuses& told) {
  if (layer.refused) return Refused(told);
  Problem(told, "it may only be read");
}

bool SameContent(const Fingerprint& a, const Fingerprint& b) { return a.size == b.size && a.hash == b.hash; }

Entry EntryOfRecord(const recform& rec, std::optional<Fingerprint> fingerprint) {
  Entry entry;
  entry.base = RecordPicid(rec);
  entry.extension = RecordExt(rec);
  entry.name = entry.extension.empty() ? entry.base : entry.base + "." + entry.extension;
  entry.date = RecordDate(rec);
  entry.fingerprint = fingerprint;
  return entry;
}

Entry EntryOfRow(const Row& row) {
  const CatalogueName split = names::SplitFileName(row.name);
  Entry entry;
  entry.name = row.name;
  entry.base = split.base;
  entry.extension = split.extension;
  entry.full = true;
  entry.date = row.date;
  entry.fingerprint = row.fingerprint;
  entry.picture = row.picture;
  return entry;
}

// A further picture of the name that owner names, as an entry: its own file name, ext and date.
Entry EntryOfFurther(const Row& row, companion::Owner owner, const std::string& owner_key) {
  Entry entry;
  entry.name = row.name;
  entry.further = true;
  entry.full = owner == companion::Owner::Full;
  const CatalogueName split = names::SplitFileName(row.name);
  entry.base = entry.full ? split.base : owner_key;
  entry.extension = entry.full ? split.extension : row.ext;
  entry.date = row.date;
  entry.fingerprint = row.fingerprint;
  entry.picture = row.picture;
  return entry;
}

// Whether a file's fingerprint can tell its content: an empty file has no content identity.
bool HasContent(const std::optional<Fingerprint>& fingerprint) { return fingerprint && fingerprint->size > 0; }

// Whether two pictures are the same picture: the same bytes, or the same image data.
bool SamePicture(const std::optional<Fingerprint>& a, const PictureKeys& a_keys, const std::optional<Fingerprint>& b,
                 const PictureKeys& b_keys) {
  if (HasContent(a) && HasContent(b) && SameContent(*a, *b)) return true;
  return a_keys.image && b_keys.image && *a_keys.image == *b_keys.image;
}

// Drops fingerprints of 8.3 records that are not there, or not the ones they were taken for. A
// failure only leaves them to be dropped when next met: they are never believed.
void DropQuietly(const std::vector<std::string>& picids) {
  if (picids.empty() || !Usable() || !layer.store.Writable()) return;
  std::vector<std::string> further;
  for (const std::string& picid : picids) further.push_back(companion::FurtherPicturesOf(Owner::EightThree, picid));
  companion::Store::Change change;
  change.remove_eight_three = picids;
  change.remove_further_of = further;
  layer.store.Apply(change);
}

// The fingerprint of the 8.3 record rec, when one is stored for it. One that belongs to another
// record of the same picid (its ext or date differ: an old program deleted it and added another)
// is dropped into *stale. failed is set after a failure, which goes into told.
std::optional<Fingerprint> RecordFingerprint(StoreStatuses& told, const recform& rec, std::vector<std::string>* stale,
                                             bool* failed, PictureKeys* picture = nullptr) {
  if (!Usable()) return std::nullopt;
  Row row;
  const std::string picid = RecordPicid(rec);
  if (!layer.store.Get(Kind::EightThreeFingerprint, picid, &row)) {
    if (!layer.store.Error().empty()) {
      StoreFailed(told);
      *failed = true;
    }
    return std::nullopt;
  }
  if (row.ext != RecordExt(rec) || row.date != RecordDate(rec)) {
    stale->push_back(picid);
    return std::nullopt;
  }
  if (picture) *picture = row.picture;
  return row.fingerprint;
}

// Whether an orphan fingerprint is stored under picid (its record is missing).
bool HasFingerprintRow(std::string_view picid) {
  Row row;
  return Usable() && layer.store.Get(Kind::EightThreeFingerprint, picid, &row);
}

// Whether a batch of both kinds that a writer left staged ended on the 8.3 side: see BeginReading.
std::optional<bool> WitnessThere(StoreStatuses& told, const Row& mark);
bool staged_ended = false;

// A batch of both kinds whose writer stopped after its 8.3 batch ended, before the companion
// store's commit that follows, is done for a reader: its staged full names are entries, and
// those marked for removal are gone, until the next writer settles it. While the writer is still
// at work the batch has not ended, and readers see the catalogue as it was before it.
bool StagedBatchEnded() {
  if (!Usable() || !layer.store.Any(Kind::BatchMark)) return false;
  std::vector<Row> marks;
  if (!layer.store.ListFrom(Kind::BatchMark, "", 1, &marks) || marks.empty()) return false;
  StoreStatuses unseen;  // a witness that cannot be told leaves the batch unseen
  const std::optional<bool> there = WitnessThere(unseen, marks.front());
  return there && (marks.front().key == "add" ? *there : !*there);
}

// One state of the catalogue for a reader: the lock to read the 8.3 store, held while the view
// lives. Writers change what a reader sees of either store only with readers kept out
// (ReadersOut), so under it both stores hold still; a staged batch reads as it was told at the
// view's start. The lock is taken before any read of the companion store, as a writer takes its
// lock before the companion store's: a reader that held the companion store while it waited for
// the 8.3 store would keep a writer that has readers out from its commit.
// Without the hold, each call takes the lock, and tells its own failure: the hold's is kept for
// the view's owner (OneState::status) and told nobody else.
int view_depth = 0;
bool view_hold = false;
StoreStatus view_status;
void BeginView() {
  if (view_depth++ > 0) return;
  view_status = ProgramCatalogue().Hold(FcpAccess::Read);
  view_hold = view_status.ok();
  staged_ended = StagedBatchEnded();
}
void EndView() {
  if (--view_depth > 0) return;
  staged_ended = false;
  if (view_hold) ProgramCatalogue().Release();
  view_hold = false;
  view_status = {};
}

// One read transaction of the companion store for the lookups of one call, within a view: only
// the outermost begins and ends it. Not held longer: every reader of the companion store takes it
// to itself while it reads.
int reading_depth = 0;
class ReadTogether {
 public:
  ReadTogether() {
    BeginView();
    if (reading_depth++ == 0) layer.store.BeginRead();
  }
  ~ReadTogether() {
    if (--reading_depth == 0) layer.store.EndRead();
    EndView();
  }
  ReadTogether(const ReadTogether&) = delete;
  ReadTogether& operator=(const ReadTogether&) = delete;
};

// The entry row of a full name's key, as readers see it (StagedBatchEnded). False when it is not
// an entry, or on failure (Error() then not empty).
bool GetFullName(std::string_view key, Row* row) {
  if (!staged_ended) return layer.store.Get(Kind::FullName, key, row);
  Row marked;
  if (layer.store.Get(Kind::StagedRemoval, key, &marked)) return false;
  if (!layer.store.Error().empty()) return false;
  return layer.store.Get(Kind::FullName, key, row) ||
         (layer.store.Error().empty() && layer.store.Get(Kind::StagedFullName, key, row));
}

// rows (full names from start_key, at most count) as readers see them when a staged batch ended.
bool MergeStaged(const std::string& start_key, int count, std::vector<Row>* rows) {
  if (!staged_ended) return true;
  const std::int64_t removals = layer.store.Count(Kind::StagedRemoval);
  std::vector<Row> entries, staged;
  if (removals < 0 ||
      !layer.store.ListFrom(Kind::FullName, start_key, count + static_cast<int>(std::min<std::int64_t>(removals, INT32_MAX - count)), &entries) ||
      !layer.store.ListFrom(Kind::StagedFullName, start_key, count, &staged))
    return false;
  std::vector<Row> merged;
  std::merge(entries.begin(), entries.end(), staged.begin(), staged.end(), std::back_inserter(merged),
             [](const Row& a, const Row& b) { return a.key < b.key; });
  rows->clear();
  Row marked;
  for (Row& row : merged) {
    if (static_cast<int>(rows->size()) >= count) break;
    if (!rows->empty() && rows->back().key == row.key) continue;
    if (layer.store.Get(Kind::StagedRemoval, row.key, &marked)) continue;
    if (!layer.store.Error().empty()) return false;
    row.kind = Kind::FullName;
    rows->push_back(std::move(row));
  }
  return true;
}

// The further pictures of a name, as readers see them (StagedBatchEnded). False on failure.
bool FurtherRows(Owner owner, std::string_view owner_key, std::vector<Row>* rows) {
  const std::string prefix = companion::FurtherPicturesOf(owner, owner_key);
  if (!layer.store.WithPrefix(Kind::FurtherPicture, prefix, rows)) return false;
  if (!staged_ended) return true;
  std::vector<Row> staged, removed;
  if (!layer.store.WithPrefix(Kind::StagedFurtherPicture, prefix, &staged) ||
      !layer.store.WithPrefix(Kind::StagedFurtherRemoval, prefix, &removed))
    return false;
  std::vector<Row> merged;
  std::merge(rows->begin(), rows->end(), staged.begin(), staged.end(), std::back_inserter(merged),
             [](const Row& a, const Row& b) { return a.key < b.key; });
  rows->clear();
  for (Row& row : merged) {
    if (!rows->empty() && rows->back().key == row.key) continue;
    if (std::any_of(removed.begin(), removed.end(), [&](const Row& gone) { return gone.key == row.key; })) continue;
    row.kind = Kind::FurtherPicture;
    rows->push_back(std::move(row));
  }
  return true;
}

// What a name is in the catalogue: the entry, or nothing; failed after the companion store failed
// (an 8.3 name's record is then still given, without the fingerprint that could not be read).
struct Lookup {
  std::optional<Entry> entry;
  bool failed = false;
};

Lookup LookUp(StoreStatuses& told, std::string_view name, const CatalogueName& split) {
  Lookup answer;
  if (split.problem != names::NameProblem::None) return answer;
  if (split.kind == NameKind::EightThree) {
    std::vector<std::string> stale;
    if (std::optional<recform> rec = StoredRecord(told, split.base)) {
      PictureKeys picture;
      answer.entry = EntryOfRecord(*rec, RecordFingerprint(told, *rec, &stale, &answer.failed, &picture));
      answer.entry->picture = picture;
    } else if (HasFingerprintRow(split.base) && SurelyAbsent(told, split.base)) {
      stale.push_back(split.base);
    }
    DropQuietly(stale);
    return answer;  // after a failure, the record without its fingerprint
  }
  if (Usable()) {
    Row row;
    if (GetFullName(split.key, &row)) {
      answer.entry = EntryOfRow(row);
      return answer;
    }
    if (!layer.store.Error().empty()) {
      StoreFailed(told);
      answer.failed = true;
      return answer;
    }
  }
  if (std::optional<recform> rec = LegacyRecord(told, name)) {
    answer.entry = EntryOfRecord(*rec, std::nullopt);
    return answer;
  }
  if (layer.refused) {
    Refused(told);
    answer.failed = true;
  }
  return answer;
}

// The catalogue's lock to write, held from the first look of an add or delete to its last
// change, so that no other program changes either store in between and the 8.3 batch's end and
// the companion store's commit can be shown to readers at once.
class HoldToWrite {
 public:
  explicit HoldToWrite(StoreStatuses& told) : held_(told.Add(ProgramCatalogue().Hold(FcpAccess::Write)).ok()) {}
  ~HoldToWrite() {
    if (held_) ProgramCatalogue().Release();
  }
  HoldToWrite(const HoldToWrite&) = delete;
  HoldToWrite& operator=(const HoldToWrite&) = delete;
  explicit operator bool() const { return held_; }

 private:
  bool held_;
};

// The 8.3 record that tells whether a batch of both kinds ended.
struct Witness {
  std::string picid, ext, date;
};

// Whether the witness record is there as the mark describes it. nullopt when that could not be told.
std::optional<bool> WitnessThere(StoreStatuses& told, const Row& mark) {
  if (std::optional<recform> rec = StoredRecord(told, mark.name)) {
    return RecordExt(*rec) == mark.ext && RecordDate(*rec) == mark.date;
  }
  if (SurelyAbsent(told, mark.name)) return false;
  return std::nullopt;
}

// Settles a batch of both kinds that a writer left staged when it was stopped: its full names
// become entries when its 8.3 records are counted (an add) or gone (a delete), and go otherwise.
// Needs the lock to write held. False, with the failure in told, when it could not be told or done.
bool SettleStagedBatch(StoreStatuses& told) {
  if (!Usable() || !layer.store.Writable()) return true;
  std::vector<Row> marks;
  if (!layer.store.ListFrom(Kind::BatchMark, "", 1, &marks)) {
    StoreFailed(told);
    return false;
  }
  if (marks.empty()) return true;
  const std::optional<bool> there = WitnessThere(told, marks.front());
  if (!there) return false;  // the 8.3 store has told why
  const bool ended = marks.front().key == "add" ? *there : !*there;
  companion::Store::Change change;
  change.staged = ended ? companion::Store::Change::Staged::Commit : companion::Store::Change::Staged::Drop;
  // With readers out: a reader's view tells once, at its start, how the staged batch reads, and
  // must not see it settled and another batch staged in its place before it ends.
  if (told.Add(ProgramCatalogue().KeepReadersOut()).failed()) return false;
  const bool settled = layer.store.Apply(change);
  ProgramCatalogue().LetReadersIn();
  if (!settled) StoreFailed(told);
  return settled;
}

// Keeps readers out while a change of full names becomes what they see: from before the 8.3
// batch or pass of a batch of both kinds to the companion store's commit that follows it, or
// around the commit of full names alone. A reader then sees all of it or none, and a reader's
// view (OneState) never changes under it. False, with the status in told, when readers would not leave
// in time: the change is then not made.
class ReadersOut {
 public:
  bool Begin(StoreStatuses& told) {
    if (!out_) out_ = told.Add(ProgramCatalogue().KeepReadersOut()).ok();
    return out_;
  }
  ~ReadersOut() {
    if (out_) ProgramCatalogue().LetReadersIn();
  }

 private:
  bool out_ = false;
};

// Drops the fingerprints that a crash between their commit and their batch's end may have left
// without records, when the mark says that one may have.
void RepairOrphans() {
  const ReadTogether reading;
  bool unconfirmed = false;
  if (!layer.store.Writable() || !layer.store.Unconfirmed(&unconfirmed) || !unconfirmed) return;
  // Fingerprints that another program is still writing records for are no orphans.
  if (!Pending().Exclude()) return;
  struct EndExclude {
    ~EndExclude() { layer.pending.EndExclude(); }
  } end_exclude;
  std::vector<std::string> keys, orphans;
  if (!layer.store.Keys(Kind::EightThreeFingerprint, &keys)) return;
  StoreStatuses unasked;  // nobody asked for this look: what it meets is told nobody
  // Every picid at once. A listing that cannot be had whole (another program holds the catalogue,
  // a read fails) leaves the repair, and the mark, to the next opening: a record that could not
  // be read must not cost its fingerprint.
  const KnownPicids known(unasked, KnownPicids::kAll);
  if (!known.Whole()) return;
  for (const std::string& picid : keys) {
    if (!known.MayHave(picid)) {
      orphans.push_back(picid);
      continue;
    }
    // Another record of the same picid (an old program deleted the one it was taken of).
    std::optional<recform> rec = StoredRecord(unasked, picid);
    Row row;
    if (rec && layer.store.Get(Kind::EightThreeFingerprint, picid, &row) &&
        (row.ext != RecordExt(*rec) || row.date != RecordDate(*rec)))
      orphans.push_back(picid);
  }
  // Further pictures go with their picid's fingerprint, and those of a picid that is not there.
  std::vector<std::string> further_of, further_keys;
  for (const std::string& picid : orphans) further_of.push_back(companion::FurtherPicturesOf(Owner::EightThree, picid));
  if (!layer.store.Keys(Kind::FurtherPicture, &further_keys)) return;
  for (const std::string& key : further_keys) {
    const auto owner = companion::OwnerOfFurtherPicture(key);
    if (owner && owner->first == Owner::EightThree && !known.MayHave(owner->second))
      further_of.push_back(companion::FurtherPicturesOf(Owner::EightThree, owner->second));
  }
  std::sort(further_of.begin(), further_of.end());
  further_of.erase(std::unique(further_of.begin(), further_of.end()), further_of.end());
  companion::Store::Change change;
  change.remove_eight_three = orphans;
  change.remove_further_of = further_of;
  change.unconfirmed = false;
  layer.store.Apply(change);
}

// A writer's opening settles a batch of both kinds that a stopped writer left, so that readers
// see it whole from then on. Quietly: when the lock cannot be had now, the next add or delete
// settles it before it looks at anything.
void SettleLeftBatch() {
  if (!layer.store.Writable() || !layer.store.Any(Kind::BatchMark)) return;
  StoreStatuses later;  // told by the add or delete that settles it
  const HoldToWrite hold(later);
  if (hold) SettleStagedBatch(later);
}

}  // namespace

StoreStatus Open(std::string_view homedir, FcpAccess access) {
  Close();
  layer.write = access == FcpAccess::Write;
  const std::string folder(homedir);
  layer.path = folder.empty() ? std::string("compfile.db") : folder + "\\compfile.db";
  const std::optional<std::string> host = HostPath(layer.path);
  if (!host) {
    layer.refused = true;
    layer.problem = "its folder is on a drive that is not mapped";
    return ProblemStatus(layer.problem);
  }
  switch (layer.store.Open(*host, layer.write, layer.write, ProgramCatalogue().lockwait())) {
    case companion::OpenStatus::Opened:
      layer.host = *host;
      SettleLeftBatch();
      RepairOrphans();
      if (layer.write) ComposeOldKeys(layer.store);
      layer.opened = true;
      return {};
    case companion::OpenStatus::Missing:  // read only, and nothing was ever kept beside the 8.3 names
      layer.opened = true;
      return {};
    case companion::OpenStatus::Refused: break;
  }
  layer.refused = true;
  layer.problem = layer.store.Error();
  layer.problem_error = layer.store.SystemError();
  return ProblemStatus(layer.problem, layer.problem_error);
}

void Close() {
  // After look-alike questions, the index of looks kept as a file is made for a large store that
  // has none to believe, or made again when the looks added since are many.
  if (Usable() && !layer.host.empty()) lookfile::Refresh(layer.store, layer.host, layer.write && layer.store.Writable());
  layer.pending.Close();
  layer.store.Close();
  layer.host.clear();
  layer.opened = layer.write = layer.refused = false;
  layer.problem.clear();
  layer.problem_error = 0;
  layer.path.clear();
}

bool IsOpen() { return layer.opened; }

static std::vector<AddResult> Add(StoreStatuses& told, std::span<const NewEntry> entries) {
  std::vector<AddResult> results(entries.size(), AddResult::Failed);
  std::vector<CatalogueName> splits;
  splits.reserve(entries.size());
  std::size_t eight_three_lookups = 0;
  for (const NewEntry& entry : entries) {
    splits.push_back(names::SplitFileName(entry.name));
    if (splits.back().kind == NameKind::EightThree && entry.fingerprint) ++eight_three_lookups;
  }
  // The pictures known under each identity of this batch ("8" + picid, "F" + key): the catalogued
  // ones, as far as the first look at it needed them, and the batch's own.
  struct Known {
    std::optional<Fingerprint> fingerprint;
    PictureKeys picture;
  };
  struct Seen {
    std::vector<Known> pictures;
    bool without_content = false;  // one of them has no content identity: nothing tells them apart
  };
  std::unordered_map<std::string, Seen> seen;
  seen.reserve(entries.size());
  std::vector<std::size_t> new_eight_three, new_full, further;
  auto same_as_any = [](const Seen& known, const NewEntry& entry) {
    if (known.without_content || !HasContent(entry.fingerprint)) return true;
    return std::any_of(known.pictures.begin(), known.pictures.end(), [&](const Known& picture) {
      return SamePicture(picture.fingerprint, picture.picture, entry.fingerprint, entry.picture);
    });
  };
  std::vector<std::string> stale;
  bool told_problem = false;

  // Everything from the first look to the last change under the lock to write; a batch that a
  // stopped writer left staged is settled first.
  const HoldToWrite hold(told);
  if (!hold || !SettleStagedBatch(told)) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (splits[i].problem != names::NameProblem::None) results[i] = AddResult::Invalid;
    return results;
  }

  {
    const KnownPicids known(told, eight_three_lookups);
    const ReadTogether reading;
    // Without any fingerprint of an 8.3 record there is no orphan to look for.
    // (A failure to tell counts as some: the lookups then report it.)
    auto any = [](Kind kind) { return Usable() && (layer.store.Any(kind) || !layer.store.Error().empty()); };
    const bool eight_three_prints = any(Kind::EightThreeFingerprint);
    // Nor, without any full name, one to find (a first import into a new catalogue).
    const bool any_full = any(Kind::FullName);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const NewEntry& entry = entries[i];
      const CatalogueName& split = splits[i];
      if (split.problem != names::NameProblem::None) {
        results[i] = AddResult::Invalid;
        continue;
      }
      const bool eight_three = split.kind == NameKind::EightThree;
      const std::string identity = (eight_three ? "8" : "F") + (eight_three ? split.base : split.key);
      if (auto earlier = seen.find(identity); earlier != seen.end()) {
        // A name given again in this batch: the same picture is a duplicate, another one a
        // further picture of the name (two camera folders of one card, a RAW beside its JPEG).
        if (same_as_any(earlier->second, entry)) {
          results[i] = AddResult::Duplicate;
        } else if (!Usable() || !layer.store.Writable()) {
          if (!told_problem) ReadOnly(told);
          told_problem = true;
          results[i] = AddResult::Failed;
        } else {
          further.push_back(i);
          earlier->second.pictures.push_back({entry.fingerprint, entry.picture});
        }
        continue;
      }
      Seen& known_here = seen[identity];
      if (!eight_three && !Usable()) {
        if (!told_problem) ReadOnly(told);
        told_problem = true;
        results[i] = AddResult::Failed;
        continue;
      }
      std::optional<Fingerprint> catalogued;
      PictureKeys catalogued_picture;
      bool found = false, failed = false, own_row = true;
      if (eight_three) {
        // Without a fingerprint to compare, and no fingerprint row of the name to settle, the add
        // itself tells a duplicate: no lookup is needed.
        const bool lookup = entry.fingerprint || (eight_three_prints && HasFingerprintRow(split.base));
        std::optional<recform> rec;
        if (lookup && known.MayHave(split.base)) rec = StoredRecord(told, split.base);
        if (rec) {
          found = true;
          catalogued = RecordFingerprint(told, *rec, &stale, &failed, &catalogued_picture);
        } else if (eight_three_prints && HasFingerprintRow(split.base) &&
                   (!known.MayHave(split.base) || SurelyAbsent(told, split.base))) {
          stale.push_back(split.base);  // an orphan: this add replaces it, or drops it
        }
      } else {
        Row row;
        if (any_full && layer.store.Get(Kind::FullName, split.key, &row)) {
          found = true;
          catalogued = row.fingerprint;
          catalogued_picture = row.picture;
        } else if (!layer.store.Error().empty()) {
          StoreFailed(told);
          failed = true;
        } else if (LegacyRecord(told, entry.name)) {
          found = true;
          own_row = false;  // a record of an earlier version: it keeps no pictures beside it
        }
      }
      if (failed) {
        results[i] = AddResult::Failed;
        told_problem = true;
        continue;
      }
      if (!found) {
        known_here.pictures.push_back({entry.fingerprint, entry.picture});
        known_here.without_content = !HasContent(entry.fingerprint);
        (eight_three ? new_eight_three : new_full).push_back(i);
        continue;
      }
      known_here.pictures.push_back({catalogued, catalogued_picture});
      known_here.without_content = !HasContent(catalogued) || !own_row;
      if (!known_here.without_content && HasContent(entry.fingerprint)) {
        // The name's further pictures, for a file that is not its first.
        std::vector<Row> rows;
        if (!SamePicture(catalogued, catalogued_picture, entry.fingerprint, entry.picture) &&
            !FurtherRows(eight_three ? Owner::EightThree : Owner::Full, eight_three ? split.base : split.key, &rows)) {
          StoreFailed(told);
          results[i] = AddResult::Failed;
          told_problem = true;
          continue;
        }
        for (const Row& row : rows) known_here.pictures.push_back({row.fingerprint, row.picture});
      }
      if (same_as_any(known_here, entry)) {
        results[i] = AddResult::Duplicate;
      } else if (!layer.store.Writable()) {
        if (!told_problem) Problem(told, "it may only be read");
        told_problem = true;
        results[i] = AddResult::Failed;
      } else {
        further.push_back(i);
        known_here.pictures.push_back({entry.fingerprint, entry.picture});
      }
    }
  }

  // A batch of both kinds stages its full names until its 8.3 batch has ended, so that a stop in
  // between leaves neither: the witness is its first 8.3 name that is not catalogued, whose
  // record then tells whether the batch ended.
  std::optional<Witness> witness;
  if ((!new_full.empty() || !further.empty()) && Usable() && layer.store.Writable()) {
    for (std::size_t i : new_eight_three) {
      if (StoredRecord(told, splits[i].base)) continue;
      const recform rec = MakeRecord(splits[i].base, splits[i].extension, entries[i].date);
      witness = Witness{RecordPicid(rec), RecordExt(rec), RecordDate(rec)};
      break;
    }
  }

  // The companion store first, in one transaction: the full names (staged, in a batch of both
  // kinds), and the fingerprints of the 8.3 records still to come, with the mark that they are
  // not yet confirmed by their records.
  std::vector<Row> rows;
  std::vector<std::size_t> row_entry;  // the entry of each row
  rows.reserve(new_full.size());
  for (std::size_t i : new_full) {
    rows.push_back(Row{witness ? Kind::StagedFullName : Kind::FullName, splits[i].key, entries[i].name, "",
                       entries[i].date.substr(0, 8), entries[i].fingerprint, entries[i].picture});
    row_entry.push_back(i);
  }
  for (std::size_t i : further) {
    const bool eight_three = splits[i].kind == NameKind::EightThree;
    const Owner owner = eight_three ? Owner::EightThree : Owner::Full;
    const std::string& owner_key = eight_three ? splits[i].base : splits[i].key;
    rows.push_back(Row{witness ? Kind::StagedFurtherPicture : Kind::FurtherPicture,
                       companion::FurtherPictureKey(owner, owner_key, *entries[i].fingerprint), entries[i].name,
                       eight_three ? splits[i].extension : "", entries[i].date.substr(0, 8), entries[i].fingerprint,
                       entries[i].picture});
    row_entry.push_back(i);
  }
  if (witness) {
    rows.push_back(Row{Kind::BatchMark, "add", witness->picid, witness->ext, witness->date, std::nullopt, {}});
    row_entry.push_back(entries.size());
  }
  bool fingerprints_pending = false;
  if (Usable() && layer.store.Writable()) {
    for (std::size_t i : new_eight_three) {
      if (!entries[i].fingerprint) continue;
      rows.push_back(Row{Kind::EightThreeFingerprint, splits[i].base, entries[i].name, splits[i].extension,
                         entries[i].date.substr(0, 8), entries[i].fingerprint, entries[i].picture});
      row_entry.push_back(i);
      fingerprints_pending = true;
    }
  }
  // Held until the records are written and the mark cleared, so that another program's opening
  // does not take these fingerprints for orphans meanwhile.
  struct EndShare {
    ~EndShare() { layer.pending.EndShare(); }
  } end_share;
  if (fingerprints_pending) Pending().Share(ProgramCatalogue().lockwait());
  // A mark that an earlier batch or delete left set stays set, for the next opening to look.
  bool mark_was_set = false;
  if (fingerprints_pending) layer.store.Unconfirmed(&mark_was_set);
  // Full names that become entries at once are committed with readers out; staged ones, when
  // their 8.3 batch begins.
  ReadersOut readers_out;
  auto fail_new = [&] {
    for (std::size_t i : further) results[i] = AddResult::Failed;
    for (std::size_t i : new_full) results[i] = AddResult::Failed;
    for (std::size_t i : new_eight_three) results[i] = AddResult::Failed;
    return results;
  };
  if ((!new_full.empty() || !further.empty()) && !witness && Usable() && layer.store.Writable() &&
      !readers_out.Begin(told))
    return fail_new();
  std::vector<bool> inserted;
  if (!rows.empty() || (!stale.empty() && Usable() && layer.store.Writable())) {
    companion::Store::Change change;
    change.remove_eight_three = stale;
    change.insert = rows;
    if (fingerprints_pending) change.unconfirmed = true;
    if (!layer.store.Apply(change, &inserted)) {
      if (!told_problem) StoreFailed(told);
      return fail_new();
    }
  } else {
    DropQuietly(stale);
  }
  std::vector<bool> fingerprint_inserted(entries.size(), false);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::size_t i = row_entry[r];
    if (rows[r].kind == Kind::BatchMark) continue;
    if (rows[r].kind == Kind::FurtherPicture || rows[r].kind == Kind::StagedFurtherPicture) {
      results[i] = inserted[r] ? AddResult::AddedPicture : AddResult::Duplicate;
    } else if (rows[r].kind != Kind::EightThreeFingerprint) {
      // Taken in between by another program: a duplicate, whatever its content.
      results[i] = inserted[r] ? AddResult::Added : AddResult::Duplicate;
    } else {
      fingerprint_inserted[i] = inserted[r];
    }
  }
  rows = {};

  // Then the 8.3 records, as one batch; a fingerprint whose record did not come to be goes again.
  std::vector<std::string> undo;
  if (witness && !readers_out.Begin(told)) {
    // Nothing of the batch is an entry yet: its staged rows and fingerprints go again.
    companion::Store::Change change;
    for (std::size_t i : new_eight_three)
      if (fingerprint_inserted[i]) undo.push_back(splits[i].base);
    change.remove_eight_three = undo;
    change.staged = companion::Store::Change::Staged::Drop;
    if (fingerprints_pending && !mark_was_set) change.unconfirmed = false;
    layer.store.Apply(change);  // failing, it leaves the marks, and the next writer settles them
    return fail_new();
  }
  std::int32_t zeros = 0;
  bool witness_added = false;
  AddBatch batch(ProgramCatalogue(), static_cast<std::int64_t>(new_eight_three.size()));
  bool last_failed = false;
  for (std::size_t i : new_eight_three) {
    const recform rec = MakeRecord(splits[i].base, splits[i].extension, entries[i].date);
    const StoreAnswer<Added> added = batch.Add(rec);
    told.Add(added.status);
    const Added result = added.result;
    results[i] = result == Added::Added ? AddResult::Added : result == Added::Present ? AddResult::Duplicate : AddResult::Failed;
    last_failed = result == Added::Failed;
    if (result == Added::Added) ++zeros;
    if (result == Added::Added && witness && RecordPicid(rec) == witness->picid) witness_added = true;
    if (result != Added::Added && fingerprint_inserted[i]) undo.push_back(splits[i].base);
  }
  // One failure at the batch's end at most: a last add that failed has told its own.
  const StoreAnswer<std::int32_t> batch_end = batch.End();
  if (!last_failed) told.Add(batch_end.status);
  if (!new_eight_three.empty() && batch_end.result != zeros) {
    // The batch was undone as a whole: none of its records is counted.
    for (std::size_t i : new_eight_three) {
      if (results[i] == AddResult::Added) {
        results[i] = AddResult::Failed;
        if (fingerprint_inserted[i]) undo.push_back(splits[i].base);
      }
    }
  }
  // The staged full names stand or fall with the 8.3 batch, as the next writer would judge them
  // from the witness after a stop here.
  const bool ended = witness_added && batch_end.result == zeros;
  if (witness && !ended) {
    for (std::size_t i : new_full)
      if (results[i] == AddResult::Added) results[i] = AddResult::Failed;
    for (std::size_t i : further)
      if (results[i] == AddResult::AddedPicture) results[i] = AddResult::Failed;
  }
  if (fingerprints_pending || !undo.empty() || witness) {
    companion::Store::Change change;
    change.remove_eight_three = undo;
    if (fingerprints_pending && !mark_was_set) change.unconfirmed = false;
    if (witness) change.staged = ended ? companion::Store::Change::Staged::Commit : companion::Store::Change::Staged::Drop;
    // Failing, it leaves the marks, and the next writer settles them as this one would have.
    if (!layer.store.Apply(change) && witness && !told_problem) StoreFailed(told);
  }
  return results;
}

// A catalogued picture that a row of the companion store stands for: the picture as an entry,
// and the entry of the name that holds it (for a further picture, its name's own entry: the
// record of an 8.3 name, a full name in the spelling it was first added with).
struct LivePicture {
  Entry picture;
  Entry holder;
};

// The catalogued picture that a row stands for, when it stands for one now: a full name's row,
// an 8.3 record's fingerprint whose record is there as it describes, or a further picture whose
// name is catalogued (an 8.3 name's with its record's fingerprint standing). Rows of a staged
// batch stand when it ended (StagedBatchEnded). Fingerprints without their record are never
// believed, and go into stale when they surely are orphans.
static std::optional<LivePicture> LiveEntry(StoreStatuses& told, const Row& row, std::vector<std::string>* stale) {
  Row marked;
  switch (row.kind) {
    case Kind::StagedFullName:
      if (!staged_ended) return std::nullopt;
      [[fallthrough]];
    case Kind::FullName: {
      if (staged_ended && layer.store.Get(Kind::StagedRemoval, row.key, &marked)) return std::nullopt;
      const Entry entry = EntryOfRow(row);
      return LivePicture{entry, entry};
    }
    case Kind::EightThreeFingerprint: {
      std::optional<recform> rec = StoredRecord(told, row.key);
      if (!rec || row.ext != RecordExt(*rec) || row.date != RecordDate(*rec)) {
        if (rec || SurelyAbsent(told, row.key)) stale->push_back(row.key);
        return std::nullopt;
      }
      Entry entry = EntryOfRecord(*rec, row.fingerprint);
      entry.picture = row.picture;
      return LivePicture{entry, entry};
    }
    case Kind::StagedFurtherPicture:
      if (!staged_ended) return std::nullopt;
      [[fallthrough]];
    case Kind::FurtherPicture: {
      const auto owner = companion::OwnerOfFurtherPicture(row.key);
      if (!owner) return std::nullopt;
      if (staged_ended && layer.store.Get(Kind::StagedFurtherRemoval, row.key, &marked)) return std::nullopt;
      Entry holder;
      if (owner->first == Owner::EightThree) {
        std::optional<recform> rec = StoredRecord(told, owner->second);
        bool failed = false;
        PictureKeys picture;
        std::optional<Fingerprint> fingerprint;
        if (!rec || !(fingerprint = RecordFingerprint(told, *rec, stale, &failed, &picture))) return std::nullopt;
        holder = EntryOfRecord(*rec, fingerprint);
        holder.picture = picture;
      } else if (Row main; GetFullName(owner->second, &main)) {
        holder = EntryOfRow(main);
      } else {
        return std::nullopt;
      }
      return LivePicture{EntryOfFurther(row, owner->first, owner->second), std::move(holder)};
    }
    default: return std::nullopt;
  }
}

// The first of the rows that a query of the store gives which stands for a catalogued picture,
// read in two goes: many files may share one content (empty files above all), and one catalogued
// copy is all the answer needs, so the first few rows are read, and all of them only when those
// were all orphans. False after a failure, which goes into told.
template <typename Query>
static bool FirstLive(StoreStatuses& told, Query query, std::optional<LivePicture>* found,
                      std::vector<std::string>* stale) {
  constexpr int kFirstRows = 16;
  std::vector<Row> rows;
  for (int limit = kFirstRows;; limit = -1) {
    if (!query(&rows, limit)) {
      StoreFailed(told);
      return false;
    }
    for (const Row& row : rows) {
      if ((*found = LiveEntry(told, row, stale))) return true;
    }
    if (limit < 0 || rows.size() < static_cast<std::size_t>(limit)) return true;
  }
}

// The owner of the further pictures of a catalogued entry; nothing for a record that an earlier
// version made of a full name, which keeps none.
static std::optional<std::pair<Owner, std::string>> OwnerOfEntry(const Entry& entry) {
  if (entry.full) return std::pair{Owner::Full, names::SplitFileName(entry.name).key};
  const CatalogueName split = names::SplitFileName(entry.name);
  if (split.problem != names::NameProblem::None || split.kind != NameKind::EightThree) return std::nullopt;
  return std::pair{Owner::EightThree, entry.base};
}

static CheckAnswer Check(StoreStatuses& told, std::string_view name, const CheckedFile& file) {
  CheckAnswer answer;
  const CatalogueName split = names::SplitFileName(name);
  if (split.problem != names::NameProblem::None) return answer;
  const ReadTogether reading;
  const Lookup found = LookUp(told, name, split);
  if (found.failed) {
    answer.result = CheckResult::Failed;
    return answer;
  }
  const bool content = HasContent(file.fingerprint) || file.picture.image;
  if (found.entry) {
    answer.entry = found.entry;
    answer.taken = found.entry->picture.taken;
    // Without content on either side, nothing tells the file from the entry.
    if (!content || !HasContent(found.entry->fingerprint) ||
        SamePicture(found.entry->fingerprint, found.entry->picture, file.fingerprint, file.picture)) {
      answer.result = CheckResult::Present;
      return answer;
    }
    for (const Entry& picture : Pictures(told, *found.entry)) {
      if (SamePicture(picture.fingerprint, picture.picture, file.fingerprint, file.picture)) {
        answer.result = CheckResult::Present;
        answer.taken = picture.picture.taken;
        return answer;
      }
    }
    answer.taken.clear();
  }
  answer.result = found.entry ? CheckResult::Changed : CheckResult::Absent;
  if (!content || !Usable()) return answer;
  std::vector<std::string> stale;
  std::optional<LivePicture> other;
  bool looked = true;
  if (HasContent(file.fingerprint)) {
    looked = FirstLive(told, [&](std::vector<Row>* rows, int limit) {
      return layer.store.ByContent(file.fingerprint->size, file.fingerprint->hash, rows, limit);
    }, &other, &stale);
  }
  if (looked && !other && file.picture.image) {
    looked = FirstLive(told, [&](std::vector<Row>* rows, int limit) {
      return layer.store.ByImage(*file.picture.image, rows, limit);
    }, &other, &stale);
  }
  if (looked && other) {
    answer.result = CheckResult::Copy;
  } else if (looked && file.lookalike) {
    std::vector<Row> rows;
    std::vector<int> distances;
    // The looks near it as the index of looks kept as a file tells, when one covers the store.
    const std::optional<std::vector<std::uint64_t>> kept =
        file.nearby_looks ? std::nullopt : lookfile::NearbyLooks(layer.store, layer.host, *file.lookalike, kLookalikeBits);
    const std::vector<std::uint64_t>* nearby = file.nearby_looks ? file.nearby_looks : kept ? &*kept : nullptr;
    if (!(nearby ? layer.store.ByLooks(*nearby, *file.lookalike, &rows, &distances)
                 : layer.store.Lookalikes(*file.lookalike, kLookalikeBits, &rows, &distances))) {
      StoreFailed(told);
      looked = false;
    }
    for (std::size_t r = 0; looked && r < rows.size() && !other; ++r) {
      if (MayBeOnePicture(file.picture.taken, rows[r].picture.taken)) other = LiveEntry(told, rows[r], &stale);
    }
    if (other) answer.result = CheckResult::Similar;
  }
  if (!looked) {
    answer.result = CheckResult::Failed;
    return answer;
  }
  if (other) {
    answer.other = other->picture.name;
    answer.other_entry = std::move(other->holder);
    answer.taken = other->picture.picture.taken;
  }
  DropQuietly(stale);
  return answer;
}

bool LooksKeptApart() {
  if (!Usable()) return false;
  return lookfile::Refresh(layer.store, layer.host, layer.write && layer.store.Writable(), /*force=*/true);
}

static bool LooksOfCatalogue(StoreStatuses& told, std::vector<std::uint64_t>* looks) {
  looks->clear();
  if (!Usable()) return true;
  const ReadTogether reading;
  if (layer.store.AllLooks(looks)) return true;
  StoreFailed(told);
  return false;
}

static std::vector<Entry> Pictures(StoreStatuses& told, const Entry& entry) {
  const ReadTogether reading;
  std::vector<Entry> pictures{entry};
  const auto owner = OwnerOfEntry(entry);
  // An 8.3 name's further pictures stand only while its record's fingerprint does.
  if (!Usable() || !owner || (!entry.full && !entry.fingerprint)) return pictures;
  std::vector<Row> rows;
  if (!FurtherRows(owner->first, owner->second, &rows)) {
    StoreFailed(told);
    return pictures;
  }
  for (const Row& row : rows) pictures.push_back(EntryOfFurther(row, owner->first, owner->second));
  return pictures;
}

static Lookup LookUpName(StoreStatuses& told, std::string_view name, Asked how, Match match) {
  const ReadTogether reading;
  if (how == Asked::Key) {
    Lookup found;
    std::vector<std::string> stale;
    if (std::optional<recform> rec = StoredRecord(told, name)) {
      PictureKeys picture;
      found.entry = EntryOfRecord(*rec, RecordFingerprint(told, *rec, &stale, &found.failed, &picture));
      found.entry->picture = picture;
    }
    DropQuietly(stale);
    return found;
  }
  const CatalogueName split = names::SplitFileName(name);
  Lookup found = LookUp(told, name, split);
  if (found.entry || found.failed || match == Match::Whole || split.problem != names::NameProblem::None ||
      split.kind != NameKind::Full || split.has_dot || !Usable())
    return found;
  // The keys of that name with an extension are the base's key, the NUL and the extension's, and
  // the NUL sorts below every byte of a name, so the first of them is the first key from there.
  std::string with_extension = split.key;
  with_extension.push_back('\0');
  std::vector<Row> rows;
  if (!layer.store.ListFrom(Kind::FullName, with_extension, 1, &rows) || !MergeStaged(with_extension, 1, &rows)) {
    StoreFailed(told);
    found.failed = true;
    return found;
  }
  if (!rows.empty() && rows.front().key.compare(0, with_extension.size(), with_extension) == 0) {
    found.entry = EntryOfRow(rows.front());
  }
  return found;
}

namespace {

// Whether key stands among the keys of picid's record: picid, a NUL, and more. Only then does the
// record's ext decide where picid sorts against key; otherwise picid alone does, since the keys of
// a record are picid and picid, NUL and ext.
bool SharesBase(std::string_view key, std::string_view picid) {
  return key.size() > picid.size() && key[picid.size()] == '\0' && key.compare(0, picid.size(), picid) == 0;
}

// The 8.3 side of a listing: the table's picids from start_key on, and the keys of those whose
// order needs their record, read once each.
class TablePicids {
 public:
  TablePicids(StoreStatuses& told, const std::string& start_key, int count, std::span<tabform> slots) : told_(told) {
    // The table is asked from the first picid that may hold such a key; a picid whose key is still
    // before start_key (a prefix of it) is passed over, and the table asked for more when a whole
    // block of them went.
    const std::string from = start_key.substr(0, std::min(start_key.find('\0'), std::size_t{8}));
    std::vector<tabform> own;
    std::size_t want = static_cast<std::size_t>(count);
    if (slots.size() < want) {
      own.resize(want);
      slots = own;
    }
    for (;;) {
      const StoreAnswer<int> listed = ProgramCatalogue().List(from.c_str(), slots.data(), static_cast<int>(want));
      const int got = told.Add(listed.status).ok() ? listed.result : 0;
      picids_.clear();
      for (int s = 0; s < got; ++s) {
        std::string picid = Terminated(slots[s].picid, sizeof slots[s].picid);
        if (!Before(picid, start_key)) picids_.push_back(std::move(picid));
      }
      if (picids_.size() >= static_cast<std::size_t>(count) || got < static_cast<int>(want) || want > INT32_MAX / 2) break;
      want *= 2;
      own.resize(want);
      slots = own;
    }
  }

  const std::vector<std::string>& picids() const { return picids_; }

  // Whether picid sorts before key.
  bool Before(const std::string& picid, std::string_view key) {
    return SharesBase(key, picid) ? std::string_view(RecordKeyOf(picid)) < key : std::string_view(picid) < key;
  }

 private:
  // The key of picid's record; picid itself when it has none that bears its name (a damaged
  // record, listed as BADREC, sorts where the table has it).
  const std::string& RecordKeyOf(const std::string& picid) {
    auto known = keys_.find(picid);
    if (known != keys_.end()) return known->second;
    std::optional<recform> rec = StoredRecord(told_, picid);
    return keys_.emplace(picid, rec && RecordPicid(*rec) == picid ? RecordKey(*rec) : picid).first->second;
  }

  StoreStatuses& told_;
  std::vector<std::string> picids_;
  std::map<std::string, std::string> keys_;
};

// An 8.3 entry as the table lists it. Its record is the one the table holds under picid, found by
// that key: a picid that is no 8.3 name as typed (a record an earlier version made of a name
// outside ASCII, a damaged one) read as a name would find another record, or none.
Entry ListedEntry(StoreStatuses& told, const std::string& picid, ListDetail detail) {
  Entry entry;
  if (detail == ListDetail::Records) {
    if (std::optional<Entry> found = LookUpName(told, picid, Asked::Key, Match::Whole).entry) entry = std::move(*found);
  }
  if (entry.name.empty()) entry.name = picid;
  entry.base = picid;
  return entry;
}

}  // namespace

static std::vector<Entry> List(StoreStatuses& told, std::string_view start, Asked how, int count, ListDetail detail,
                               std::span<tabform> slots) {
  std::vector<Entry> entries;
  if (count <= 0) return entries;
  // Both kinds from one state; a catalogue of 8.3 names only is one call of the table.
  std::optional<ReadTogether> together;
  if (Usable()) together.emplace();
  std::string start_key(start);
  if (how == Asked::Name && !start.empty()) {
    const CatalogueName split = names::SplitFileName(start);
    start_key = split.problem == names::NameProblem::None ? split.key : names::FoldKey(start);
  }

  std::vector<Row> rows;
  if (Usable() && (!layer.store.ListFrom(Kind::FullName, start_key, count, &rows) || !MergeStaged(start_key, count, &rows))) {
    StoreFailed(told);
    rows.clear();
  }
  TablePicids table(told, start_key, count, slots);
  const std::vector<std::string>& picids = table.picids();

  std::size_t p = 0, f = 0;
  while (static_cast<int>(entries.size()) < count && (p < picids.size() || f < rows.size())) {
    if (f >= rows.size() || (p < picids.size() && table.Before(picids[p], rows[f].key))) {
      entries.push_back(ListedEntry(told, picids[p++], detail));
    } else {
      entries.push_back(EntryOfRow(rows[f++]));
    }
  }
  return entries;
}

static std::vector<Entry> ListAfter(StoreStatuses& told, const Entry& last, int copies, int count, ListDetail detail,
                                    std::span<tabform> slots) {
  if (count <= 0) return {};
  const std::string& name = last.full ? last.name : last.base;
  auto same = [&](const Entry& entry) { return entry.full == last.full && (entry.full ? entry.name : entry.base) == name; };
  copies = std::max(copies, 0);
  // Where the entry stands in the listing from its name is known once it is listed; a second
  // listing, longer by that much, is needed only when entries stood before it.
  std::int64_t want = std::int64_t{count} + copies;
  for (;;) {
    const int asked = static_cast<int>(std::min<std::int64_t>(want, INT32_MAX));
    std::vector<Entry> entries = List(told, name, last.full ? Asked::Name : Asked::Key, asked, detail, slots);
    const bool ended = static_cast<int>(entries.size()) < asked;
    // Before an 8.3 entry stand only full names of its base; a full entry stands first.
    const auto before = [&](const Entry& entry) {
      return !last.full && entry.full && SharesBase(names::SplitFileName(entry.name).key, name);
    };
    const auto first = std::find_if_not(entries.begin(), entries.end(), before);
    if (first == entries.end() && !ended && asked < INT32_MAX) {
      want = std::int64_t{asked} * 2;  // all of them stood before it: it is further on
      continue;
    }
    // An entry gone meanwhile (another program's delete) leaves nothing of its own to pass over.
    std::size_t drop = first != entries.end() && same(*first) ? static_cast<std::size_t>(first - entries.begin()) : 0;
    for (int c = 0; c < copies && drop < entries.size() && same(entries[drop]); ++c) ++drop;
    if (ended || entries.size() >= drop + static_cast<std::size_t>(count) || asked == INT32_MAX) {
      entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(drop));
      if (entries.size() > static_cast<std::size_t>(count)) entries.resize(static_cast<std::size_t>(count));
      return entries;
    }
    want = static_cast<std::int64_t>(drop) + count;
  }
}

namespace {

std::vector<int> DeleteNames(StoreStatuses& told, std::span<const std::string_view> names) {
  std::vector<int> results(names.size(), 1);
  std::vector<std::string> picids, full_keys;
  std::vector<std::size_t> picid_entry, full_entry;
  std::set<std::string> seen_full;
  const HoldToWrite hold(told);
  if (!hold || !SettleStagedBatch(told)) {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names::SplitFileName(names[i]).problem == names::NameProblem::None) results[i] = 2;
    return results;
  }
  std::optional<ReadTogether> reading;
  reading.emplace();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const CatalogueName split = names::SplitFileName(names[i]);
    if (split.problem != names::NameProblem::None) continue;
    if (split.kind == NameKind::EightThree) {
      picids.push_back(split.base);
      picid_entry.push_back(i);
      continue;
    }
    if (Usable()) {
      Row row;
      if (layer.store.Get(Kind::FullName, split.key, &row)) {
        if (seen_full.insert(split.key).second) {
          full_keys.push_back(split.key);
          full_entry.push_back(i);
        }
        continue;
      }
      if (!layer.store.Error().empty()) {
        StoreFailed(told);
        results[i] = 2;
        continue;
      }
    }
    const std::size_t failures = told.failures.size();
    if (std::optional<recform> rec = LegacyRecord(told, names[i])) {
      picids.push_back(RecordPicid(*rec));
      picid_entry.push_back(i);
    } else if (layer.refused) {
      Refused(told);
      results[i] = 2;
    } else if (told.failures.size() > failures) {
      results[i] = 2;  // its record could not be read: not known to be absent
    }
  }
  reading.reset();

  // A pass of both kinds marks its full names for removal until its 8.3 records are gone, so
  // that a stop in between leaves all of it or none: the witness is its first 8.3 name that is
  // catalogued, whose record then tells whether the pass ended.
  std::optional<Witness> witness;
  if (!full_keys.empty()) {
    for (const std::string& picid : picids) {
      if (std::optional<recform> rec = StoredRecord(told, picid)) {
        witness = Witness{RecordPicid(*rec), RecordExt(*rec), RecordDate(*rec)};
        break;
      }
    }
  }
  // Full names that go at once go with readers out; marked ones, when their 8.3 pass begins.
  ReadersOut readers_out;
  if (!full_keys.empty() && !witness && !readers_out.Begin(told)) {
    for (std::size_t i : full_entry) results[i] = 2;
    return results;
  }
  if (!full_keys.empty()) {
    companion::Store::Change change;
    std::vector<Row> staged_rows;
    if (witness) {
      for (const std::string& key : full_keys) staged_rows.push_back(Row{Kind::StagedRemoval, key, "", "", "", std::nullopt, {}});
      staged_rows.push_back(Row{Kind::BatchMark, "delete", witness->picid, witness->ext, witness->date, std::nullopt, {}});
      change.insert = staged_rows;
    } else {
      change.remove_full = full_keys;
    }
    // Every further picture of a full name goes with it.
    std::vector<std::string> further_of;
    for (const std::string& key : full_keys) {
      if (!witness) {
        further_of.push_back(companion::FurtherPicturesOf(Owner::Full, key));
        continue;
      }
      std::vector<Row> further;
      if (!FurtherRows(Owner::Full, key, &further)) further_of.push_back(companion::FurtherPicturesOf(Owner::Full, key));
      for (const Row& row : further) staged_rows.push_back(Row{Kind::StagedFurtherRemoval, row.key, "", "", "", std::nullopt, {}});
    }
    change.remove_further_of = further_of;
    if (witness) change.insert = staged_rows;
    const bool done = layer.store.Apply(change);
    if (!done) {
      StoreFailed(told);
      witness.reset();
    }
    for (std::size_t i : full_entry) results[i] = done ? 0 : 2;
    if (!done && !picids.empty()) {
      // The pass is one: none of it goes when its full names cannot be marked.
      for (std::size_t i : picid_entry) results[i] = 2;
      return results;
    }
  }

  if (!picids.empty()) {
    // Records go before their fingerprints, under the mark, so that a crash in between leaves
    // fingerprints that the next opening drops.
    bool mark_was_set = false;
    // A look for fingerprints that fails counts as finding some.
    const bool printed = std::any_of(picids.begin(), picids.end(), [](const std::string& picid) {
      return HasFingerprintRow(picid) || !layer.store.Error().empty();
    });
    const bool marked = printed && layer.store.Writable() && layer.store.Unconfirmed(&mark_was_set) &&
                        (mark_was_set || layer.store.Apply({.unconfirmed = true}));
    if (printed && !marked && layer.store.Writable()) {
      // Records whose fingerprints could be left behind unmarked, never to be dropped: they stay.
      Problem(told, layer.store.Error().empty() ? "it cannot be written" : layer.store.Error());
      for (std::size_t i : picid_entry) results[i] = 2;
      for (std::size_t i : full_entry) results[i] = witness ? 2 : results[i];
      return results;
    }
    std::vector<std::string_view> views(picids.begin(), picids.end());
    std::vector<int> deleted;
    if (witness && !readers_out.Begin(told)) {
      // Nothing of the pass is done: its marks go again.
      companion::Store::Change change;
      change.staged = companion::Store::Change::Staged::Drop;
      if (marked && !mark_was_set) change.unconfirmed = false;
      layer.store.Apply(change);  // failing, it leaves the marks, and the next writer settles them
      for (std::size_t i : picid_entry) results[i] = 2;
      for (std::size_t i : full_entry) results[i] = 2;
      return results;
    }
    told.Add(ProgramCatalogue().DeleteMany(views, &deleted));
    std::vector<std::string> gone;  // records no longer there: their fingerprints go after them
    for (std::size_t n = 0; n < picids.size(); ++n) {
      const int result = n < deleted.size() ? deleted[n] : 2;
      results[picid_entry[n]] = result;
      if (result == 0 && !StoredRecord(told, picids[n])) gone.push_back(picids[n]);
    }
    // The full names marked for removal go with the 8.3 records, or stay with them, as the next
    // writer would judge them from the witness after a stop here.
    bool ended = false;
    if (witness) {
      for (std::size_t n = 0; n < picids.size(); ++n)
        if (picids[n] == witness->picid && n < deleted.size() && deleted[n] == 0) ended = true;
      for (std::size_t i : full_entry) results[i] = ended ? 0 : 2;
    }
    if (marked || witness) {
      companion::Store::Change change;
      std::vector<std::string> further_of;
      for (const std::string& picid : gone) further_of.push_back(companion::FurtherPicturesOf(Owner::EightThree, picid));
      if (marked) change.remove_eight_three = gone;
      if (marked) change.remove_further_of = further_of;
      if (marked && !mark_was_set) change.unconfirmed = false;
      if (witness) change.staged = ended ? companion::Store::Change::Staged::Commit : companion::Store::Change::Staged::Drop;
      // Failing, it leaves the marks, and the next writer settles them as this one would have.
      if (!layer.store.Apply(change) && witness) StoreFailed(told);
    } else if (printed) {
      DropQuietly(gone);
    }
  }
  return results;
}

}  // namespace

static std::vector<DeleteResult> Delete(StoreStatuses& told, std::span<const std::string_view> names) {
  std::vector<DeleteResult> results;
  for (int result : DeleteNames(told, names))
    results.push_back(result == 0 ? DeleteResult::Deleted : result == 1 ? DeleteResult::NotCatalogued : DeleteResult::Failed);
  return results;
}

static DeleteResult DeletePicture(StoreStatuses& told, std::string_view name, const names::ContentHash& hash) {
  const CatalogueName split = names::SplitFileName(name);
  if (split.problem != names::NameProblem::None) return DeleteResult::NotCatalogued;
  bool whole_name = false;
  {
    const HoldToWrite hold(told);
    if (!hold || !SettleStagedBatch(told)) return DeleteResult::Failed;
    std::optional<Entry> entry;
    std::vector<Entry> pictures;
    {
      const ReadTogether reading;
      const Lookup found = LookUp(told, name, split);
      if (found.failed) return DeleteResult::Failed;
      if (!found.entry) return DeleteResult::NotCatalogued;
      entry = found.entry;
      pictures = Pictures(told, *entry);
    }
    auto is_it = [&](const Entry& picture) { return picture.fingerprint && picture.fingerprint->hash == hash; };
    const auto it = std::find_if(pictures.begin(), pictures.end(), is_it);
    if (it == pictures.end()) return DeleteResult::NotCatalogued;
    if (it == pictures.begin() && pictures.size() == 1) {
      whole_name = true;  // deleted below, as any name is, once this hold is let go
    } else if (it == pictures.begin() && !entry->full) {
      return DeleteResult::KeptAsRecord;
    } else {
      if (!layer.store.Writable()) {
        ReadOnly(told);
        return DeleteResult::Failed;
      }
      const auto owner = OwnerOfEntry(*entry);
      if (!owner) return DeleteResult::NotCatalogued;
      companion::Store::Change change;
      std::vector<std::string> remove_further, remove_full;
      std::vector<Row> insert;
      const Entry& gone = it == pictures.begin() ? pictures[1] : *it;
      remove_further.push_back(companion::FurtherPictureKey(owner->first, owner->second, *gone.fingerprint));
      if (it == pictures.begin()) {
        // The full name's first further picture takes its place.
        remove_full.push_back(owner->second);
        insert.push_back(Row{Kind::FullName, owner->second, gone.name, "", gone.date, gone.fingerprint, gone.picture});
      }
      change.remove_further = remove_further;
      change.remove_full = remove_full;
      change.insert = insert;
      ReadersOut readers_out;
      if (!readers_out.Begin(told)) return DeleteResult::Failed;
      if (!layer.store.Apply(change)) {
        StoreFailed(told);
        return DeleteResult::Failed;
      }
      return DeleteResult::Deleted;
    }
  }
  const std::string_view only[] = {name};
  return whole_name ? Delete(told, only).front() : DeleteResult::NotCatalogued;
}

OneState::OneState(HWND) {
  BeginView();
  status_ = view_status;
}

OneState::~OneState() { EndView(); }

OneRead::OneRead(HWND) {
  BeginView();
  status_ = view_status;
  if (reading_depth++ == 0) layer.store.BeginRead();
}

OneRead::~OneRead() {
  if (--reading_depth == 0) layer.store.EndRead();
  EndView();
}

static std::int64_t Count(StoreStatuses& told) {
  const OneState one;
  const std::int64_t count = ProgramCatalogue().count();
  if (!Usable()) return count;
  std::int64_t full = layer.store.Count(Kind::FullName);
  if (full >= 0 && staged_ended) {
    const std::int64_t added = layer.store.Count(Kind::StagedFullName), removed = layer.store.Count(Kind::StagedRemoval);
    full = added < 0 || removed < 0 ? -1 : full + added - removed;
  }
  if (full < 0) {
    // Never the 8.3 names alone, as if there were no full names: the store is damaged or gone.
    StoreFailed(told);
    return -1;
  }
  return count + full;
}

bool HasFullNames() {
  if (!Usable()) return false;
  const OneState one;
  auto any = [](Kind kind) { return layer.store.Any(kind) || !layer.store.Error().empty(); };
  // A batch whose 8.3 side ended shows its staged full names as entries (see BeginView).
  return any(Kind::FullName) || (staged_ended && any(Kind::StagedFullName));
}

// The calls: each gathers what its work met into the status of its answer.

Answer<std::vector<AddResult>> Add(std::span<const NewEntry> entries) {
  Answer<std::vector<AddResult>> answer;
  answer.result = Add(answer.status, entries);
  return answer;
}

CheckAnswer Check(std::string_view name, const CheckedFile& file) {
  StoreStatuses told;
  CheckAnswer answer = Check(told, name, file);
  // A lookup that failed found nothing: what it did not find is no answer.
  if (told.failed()) answer.result = CheckResult::Failed;
  answer.status = std::move(told);
  return answer;
}

CheckAnswer Check(std::string_view name, const std::optional<Fingerprint>& fingerprint) {
  return Check(name, CheckedFile{fingerprint, {}, std::nullopt});
}

StoreStatuses LooksOfCatalogue(std::vector<std::uint64_t>* looks) {
  StoreStatuses told;
  LooksOfCatalogue(told, looks);
  return told;
}

Answer<std::vector<Entry>> Pictures(const Entry& entry) {
  Answer<std::vector<Entry>> answer;
  answer.result = Pictures(answer.status, entry);
  return answer;
}

Found LookUpName(std::string_view name, Asked how, Match match) {
  Found found;
  found.entry = LookUpName(found.status, name, how, match).entry;
  return found;
}

Found Find(std::string_view name) { return LookUpName(name, Asked::Name, Match::Whole); }

Answer<std::vector<Entry>> List(std::string_view start, Asked how, int count, ListDetail detail,
                                std::span<tabform> slots) {
  Answer<std::vector<Entry>> answer;
  answer.result = List(answer.status, start, how, count, detail, slots);
  return answer;
}

Answer<std::vector<Entry>> ListAfter(const Entry& last, int copies, int count, ListDetail detail,
                                     std::span<tabform> slots) {
  Answer<std::vector<Entry>> answer;
  answer.result = ListAfter(answer.status, last, copies, count, detail, slots);
  return answer;
}

Answer<std::vector<DeleteResult>> Delete(std::span<const std::string_view> names) {
  Answer<std::vector<DeleteResult>> answer;
  answer.result = Delete(answer.status, names);
  return answer;
}

Answer<DeleteResult> DeletePicture(std::string_view name, const names::ContentHash& hash) {
  Answer<DeleteResult> answer;
  answer.result = DeletePicture(answer.status, name, hash);
  // A name that could not be looked up is not one that is not there.
  if (answer.status.failed() && answer.result == DeleteResult::NotCatalogued) answer.result = DeleteResult::Failed;
  return answer;
}

Answer<std::int64_t> CountEntries() {
  Answer<std::int64_t> answer;
  answer.result = Count(answer.status);
  return answer;
}

}  // namespace fullcat
