#include "store/detail/lookalike_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "pictures/lookalike_index.h"
#include "store/detail/companion.h"
#include "store/detail/readertable.h"

namespace lookfile {
namespace {

using pictures::LookalikeIndex;

// What a file holds: every look of the store at the mark numbered `mark` of the log `id`.
struct Coverage {
  std::int64_t id = 0, mark = 0, token = 0;
};

constexpr char kLabelMagic[8] = {'T', 'V', 'L', 'K', 'C', 'O', 'V', '1'};

LookalikeIndex::Label LabelOf(const Coverage& coverage) {
  LookalikeIndex::Label label{};
  std::memcpy(label.data(), kLabelMagic, sizeof kLabelMagic);
  std::memcpy(label.data() + 8, &coverage.id, 8);
  std::memcpy(label.data() + 16, &coverage.mark, 8);
  std::memcpy(label.data() + 24, &coverage.token, 8);
  return label;
}

std::optional<Coverage> CoverageOf(const LookalikeIndex::Label& label) {
  if (std::memcmp(label.data(), kLabelMagic, sizeof kLabelMagic) != 0) return std::nullopt;
  Coverage coverage;
  std::memcpy(&coverage.id, label.data() + 8, 8);
  std::memcpy(&coverage.mark, label.data() + 16, 8);
  std::memcpy(&coverage.token, label.data() + 24, 8);
  if (coverage.id == 0 || coverage.mark <= 0) return std::nullopt;
  return coverage;
}

// A file this program mapped, kept mapped while it stays the same file: a command that asks
// about a card maps it once.
struct Mapped {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec mtime{};
  std::optional<LookalikeIndex> index;
  Coverage coverage;
};
// Never destroyed: the program's end unmaps them with everything else, once its other threads
// are gone, where unmapping a large file while they may run makes every processor they ran on
// drop its view of it (milliseconds, at the end of every command, for ten million pictures).
Mapped& beside_file = *new Mapped;
Mapped& cached_file = *new Mapped;
bool asked = false;

const Mapped* Map(Mapped& slot, const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    slot.index.reset();
    return nullptr;
  }
  const bool same = slot.index && slot.path == path && slot.device == info.st_dev && slot.inode == info.st_ino &&
                    slot.size == info.st_size && slot.mtime.tv_sec == info.st_mtim.tv_sec &&
                    slot.mtime.tv_nsec == info.st_mtim.tv_nsec;
  if (!same) {
    slot = Mapped{path, info.st_dev, info.st_ino, info.st_size, info.st_mtim, std::nullopt, {}};
    LookalikeIndex::Label label{};
    std::optional<LookalikeIndex> index = LookalikeIndex::Open(path, &label);
    const std::optional<Coverage> coverage = CoverageOf(label);
    if (!index || !coverage) return nullptr;
    slot.index = std::move(index);
    slot.coverage = *coverage;
  }
  return slot.index->Damaged() ? nullptr : &slot;
}

std::optional<std::string> CachePath(const std::string& storeHost) {
  unsigned long long inode = 0;
  return ReaderCachePath(storeHost, "looks", "lks", &inode);
}

// Whether coverage names the store as it stands: its log is whole, and holds that mark.
bool Covers(companion::Store& store, const companion::Store::LookLog& log, const Coverage& coverage) {
  if (!log.whole || log.id != coverage.id || coverage.mark > log.last) return false;
  std::int64_t token = 0;
  return store.LookLogMark(coverage.mark, &token) && token == coverage.token;
}

// The file that covers the store, of the latest mark when both do.
const Mapped* Usable(companion::Store& store, const std::string& storeHost, const companion::Store::LookLog& log) {
  const Mapped* best = nullptr;
  const Mapped* beside = Map(beside_file, BesidePath(storeHost));
  if (beside && Covers(store, log, beside->coverage)) best = beside;
  if (const std::optional<std::string> path = CachePath(storeHost)) {
    // Marked as used once a process, before it is mapped (the mark changes its time, which the
    // mapping is checked by), so that the cache folder's sweep keeps it while it is in use.
    static bool noted = false;
    if (!noted) {
      noted = true;
      NoteReaderTableUsed(*path);
    }
    const Mapped* cached = Map(cached_file, *path);
    if (cached && (!best || cached->coverage.mark > best->coverage.mark) && Covers(store, log, cached->coverage))
      best = cached;
  }
  return best;
}

// One read transaction around what follows, unless the caller holds one.
struct Reading {
  companion::Store& store;
  bool began;
  explicit Reading(companion::Store& s) : store(s), began(!s.InTransaction()) {
    if (began) store.BeginRead();
  }
  ~Reading() {
    if (began) store.EndRead();
  }
};

}  // namespace

std::string BesidePath(const std::string& storeHost) {
  return (std::filesystem::path(storeHost).parent_path() / "compfile.lks").string();
}

std::optional<std::vector<std::uint64_t>> NearbyLooks(companion::Store& store, const std::string& storeHost,
                                                      const fullcat::LookalikeQuery& query, int max_distance) {
  asked = true;
  const Reading reading(store);
  companion::Store::LookLog log;
  if (!store.ReadLookLog(&log) || !log.whole) return std::nullopt;
  const Mapped* file = Usable(store, storeHost, log);
  std::vector<std::uint64_t> logged;
  if (!file || !store.LooksLoggedAfter(file->coverage.mark, &logged)) return std::nullopt;
  std::optional<std::vector<std::uint64_t>> near = file->index->NearFingerprints(query.turns, max_distance);
  if (!near) return std::nullopt;
  for (const std::uint64_t look : logged) {
    const bool close = std::any_of(query.turns.begin(), query.turns.end(), [&](std::uint64_t turn) {
      return fullcat::DifferingBits(turn, look) <= max_distance;
    });
    if (close) near->push_back(look);
  }
  std::sort(near->begin(), near->end());
  near->erase(std::unique(near->begin(), near->end()), near->end());
  return near;
}

bool Refresh(companion::Store& store, const std::string& storeHost, bool writer, bool force) {
  // A command that asked no look-alike question added no picture either (an add asks first):
  // it leaves the file as it found it, and reads nothing for it.
  const bool was_asked = asked;
  asked = false;
  if (!was_asked && !force) return false;
  // Where it would go, first: with nowhere to put it, nothing is read.
  const std::optional<std::string> path =
      writer ? std::optional<std::string>(BesidePath(storeHost)) : CachePath(storeHost);
  std::vector<std::uint64_t> looks;
  Coverage coverage;
  if (writer && path && !store.InTransaction()) {
    // A store that no commit of this build has logged yet (or one changed since by a program
    // that does not log) begins a log with a commit of nothing else, so that a file can name it.
    companion::Store::LookLog log;
    struct stat info {};
    if (store.ReadLookLog(&log) && !log.whole && store.Writable() &&
        (force || (::stat(storeHost.c_str(), &info) == 0 && info.st_size >= kLargeStoreBytes)) && !store.Apply({}))
      return false;
  }
  {
    // The looks and the mark they are of, read in one transaction.
    const Reading reading(store);
    companion::Store::LookLog log;
    if (!store.ReadLookLog(&log) || !log.whole || log.last <= 0) return false;
    coverage = {log.id, log.last, log.token};
    const Mapped* file = Usable(store, storeHost, log);
    if (file && !path) return true;
    if (!path) return false;
    if (file) {
      std::vector<std::uint64_t> logged;
      if (!store.LooksLoggedAfter(file->coverage.mark, &logged)) return false;
      if (logged.size() < kRewriteAfter) return true;
      std::optional<std::vector<std::uint64_t>> kept = file->index->Fingerprints();
      if (kept) {
        looks = std::move(*kept);
        looks.insert(looks.end(), logged.begin(), logged.end());
      } else if (!store.AllLooks(&looks)) {
        return false;
      }
    } else {
      struct stat info {};
      if (!force && (::stat(storeHost.c_str(), &info) != 0 || info.st_size < kLargeStoreBytes))
        return false;
      if (!store.AllLooks(&looks)) return false;
    }
  }
  // Each look once: the rows that hold it are read by it.
  std::sort(looks.begin(), looks.end());
  looks.erase(std::unique(looks.begin(), looks.end()), looks.end());
  std::vector<std::uint32_t> ids(looks.size());
  std::iota(ids.begin(), ids.end(), std::uint32_t{0});
  const LookalikeIndex index(looks, ids);
  if (!index.Save(*path, LabelOf(coverage), ReaderTableMadePath(*path))) return false;
  if (!writer) SweepReaderTables(*path);  // a reader's file joins the others in the cache folder
  // What the writer's file holds the log need not: a reader's file of an older mark is made
  // again from every look. Not inside a caller's read, which a change would end.
  if (writer && !store.InTransaction()) store.Apply({.forget_looks_before = coverage.mark});
  return true;
}

}  // namespace lookfile
