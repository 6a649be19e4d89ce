#include "cli/card_import.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "cli/exclusion.h"
#include "cli/file_contents.h"
#include "cli/import_copy.h"
#include "cli/keep_thumbnails.h"
#include "cli/many_lookalikes.h"
#include "cli/names.h"
#include "cli/progress.h"
#include "cli/store_failures.h"
#include "shell/TAVROLIN.h"
#include "shell/fcprec.h"
#include "store/full_catalogue.h"
#include "store/store_status.h"
#include "store/thumbnails.h"

namespace {

// One file of the card and what became of it.
struct CardFile {
  std::string path;
  FileName name;  // on the card
  FileContent content;
  const char* word = nullptr;  // the outcome; null while undecided
  std::string reason;          // skipped
  std::string other;           // copy
  std::string destName;        // the file's name in DEST, and so its catalogue name
  std::string destPath;
  names::Fingerprint placed;   // the fingerprint catalogued: of the copy as read back
  bool cancelled = false;      // not looked at: the import was stopped first
};

using ContentKey = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;
ContentKey KeyOf(const names::Fingerprint& fingerprint) {
  return {fingerprint.size, fingerprint.hash.high, fingerprint.hash.low};
}

std::string Today() {
  recform stamped{};
  StampRecord(stamped);
  return stamped.date;
}

std::string_view FileNameOf(std::string_view path) {
  std::string_view::size_type slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsFull(int error) { return error == ENOSPC || error == EDQUOT; }

class Importer {
 public:
  Importer(const std::string& dest, const ImportOptions& options, ImportListener& listener)
      : options_(options), listener_(listener), tree_(dest, !options.dryRun) {}

  // Judges, copies and catalogues the groups of one batch and writes their records.
  void Batch(const std::vector<CardGroup>& groups) {
    std::vector<std::string> paths;
    for (const CardGroup& group : groups) paths.insert(paths.end(), group.paths.begin(), group.paths.end());
    std::ostream nowhere(nullptr);
    Progress quiet(nowhere, false);  // the files count as done once they are imported, not hashed
    // Once DEST is full the rest of the card is not read at all.
    // The card's read makes the thumbnails that the copies keep, from the decode of their keys.
    const std::size_t thumbnails = Thumbnails() ? kMostThumbnailsHeld : 0;
    std::vector<FileContent> contents =
        full_ ? std::vector<FileContent>(paths.size()) : ReadContents(paths, quiet, {}, thumbnails);

    std::vector<CardFile> files(paths.size());
    std::size_t at = 0;
    for (const CardGroup& group : groups) {
      std::vector<CardFile*> shot;
      for (std::size_t i = 0; i < group.paths.size(); ++i, ++at) {
        files[at].path = paths[at];
        files[at].name = NameOfFile(paths[at]);
        files[at].content = std::move(contents[at]);
        shot.push_back(&files[at]);
      }
      if (full_ || stopped_ || (stopped_ = listener_.Cancelled())) {
        for (CardFile* file : shot) {
          if (full_) {
            Skip(*file, "not imported: DEST is full");
          } else {
            file->cancelled = true;
          }
          listener_.Done();
        }
        continue;
      }
      Shot(group, shot);
    }
    if (!options_.dryRun) Catalogue(files);
    Write(files);
  }

  ImportSummary Finish() const {
    ImportSummary summary;
    summary.namedByClock = leftClock_;
    summary.leftoversRemoved = tree_.leftoversRemoved();
    summary.full = full_;
    summary.failed = failed_ || store_.any();
    summary.negative = negative_;
    summary.cancelled = stopped_;
    return summary;
  }

  bool Stopped() const { return stopped_; }

 private:
  void Skip(CardFile& file, std::string reason) {
    file.word = "skipped";
    file.reason = std::move(reason);
  }

  // Judges one file: sets its word when it cannot be imported or was imported in this run already.
  void Judge(CardFile& file, fullcat::CheckAnswer& answer) {
    if (file.name.problem) return Skip(file, file.name.problem);
    switch (file.content.state) {
      case ContentState::NameOnly: return Skip(file, "gone from the card");
      case ContentState::Unreadable:
      case ContentState::Changing: return Skip(file, UnreadableReason(file.content));
      case ContentState::Known: break;
    }
    // Two files of one card with the same bytes: the second is a copy of the first's new name.
    if (auto earlier = copied_.find(KeyOf(*file.content.fingerprint)); earlier != copied_.end()) {
      answer = {fullcat::CheckResult::Copy, earlier->second, {}};
      return;
    }
    fullcat::CheckedFile checked{file.content.fingerprint, file.content.picture, file.content.lookalike};
    // Looks that cannot be read leave the question to the store's indexes; the import fails at its end.
    store_.Tell(lookalikes_.Prepare(checked));
    answer = fullcat::Check(file.name.name, checked);
    store_.Tell(answer.status);
    if (answer.result == fullcat::CheckResult::Failed) file.word = "failed";
  }

  // A shot's files are judged together: when any is not archived, all that can be read go to
  // DEST, to one folder under one base name.
  void Shot(const CardGroup& group, const std::vector<CardFile*>& shot) {
    std::vector<fullcat::CheckAnswer> answers(shot.size());
    bool anyNew = false;
    for (std::size_t i = 0; i < shot.size(); ++i) {
      Judge(*shot[i], answers[i]);
      if (!shot[i]->word && !IsArchived(answers[i].result)) anyNew = true;
    }
    std::vector<CardFile*> going;
    for (std::size_t i = 0; i < shot.size(); ++i) {
      CardFile& file = *shot[i];
      if (file.word) continue;
      if (anyNew) {
        going.push_back(&file);
      } else if (answers[i].result == fullcat::CheckResult::Copy || answers[i].result == fullcat::CheckResult::Similar) {
        file.word = answers[i].result == fullcat::CheckResult::Copy ? "copy" : "similar";
        file.other = CataloguedName(answers[i].other_entry, answers[i].other);
      } else {
        file.word = "present";
      }
    }
    for (CardFile* file : shot) {
      if (file->word) Handled(*file);
    }
    if (!going.empty()) Place(group, going);
  }

  void Handled(const CardFile& file) {
    listener_.Done();
    if (file.content.fingerprint) listener_.BytesDone(file.content.fingerprint->size);
  }

  // Names the files of a shot in DEST, and copies those that are not there already.
  void Place(const CardGroup& group, const std::vector<CardFile*>& going) {
    bool fromClock = false;
    const NameValues values = ValuesOfGroup(group, options_.facts, &fromClock);
    if (fromClock) leftClock_ += static_cast<long>(going.size());
    const std::string stem = FillTemplate(options_.pattern, values);
    const std::string::size_type slash = stem.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : stem.substr(0, slash);
    const std::string base = slash == std::string::npos ? stem : stem.substr(slash + 1);

    int error = 0;
    const int fd = tree_.Folder(folder, &error);
    if (fd == -2) {
      const std::string why = error == ELOOP ? "a symbolic link stands in the place of a folder of DEST"
                                             : std::string("cannot make its folder in DEST: ") + std::strerror(error);
      for (CardFile* file : going) {
        Skip(*file, why);
        Handled(*file);
        if (IsFull(error)) full_ = true;
      }
      return;
    }

    // The first suffix under which every file of the shot is free, or holds its bytes already.
    std::vector<Slot> slots(going.size());
    std::vector<names::Fingerprint> there(going.size());
    int suffix = 0;
    for (;; ++suffix) {
      bool fits = true;
      for (std::size_t i = 0; i < going.size() && fits; ++i) {
        CardFile& file = *going[i];
        file.destName = WithSuffix(base, ExtensionOf(FileNameOf(file.path)), suffix);
        file.destPath = tree_.PathOf(folder, file.destName);
        slots[i] = planned_.count(file.destPath) ? Slot::Taken
                                                 : LookAt(fd, file.destName, file.destPath,
                                                          *file.content.fingerprint, &there[i]);
        fits = slots[i] != Slot::Taken;
      }
      if (fits || suffix == kMostSuffixes) break;
    }
    for (std::size_t i = 0; i < going.size(); ++i) {
      CardFile& file = *going[i];
      bool copiedHere = false;  // its bytes are counted as they are copied
      if (suffix == kMostSuffixes && slots[i] == Slot::Taken) {
        Skip(file, "every name for it is taken in DEST");
      } else if (const char* problem = NameOf(file.destName).problem) {
        Skip(file, std::string("its name in DEST cannot be catalogued: ") + problem);
      } else {
        planned_.insert(file.destPath);
        if (slots[i] == Slot::Same) {
          file.word = options_.dryRun ? "keep" : "kept";
          file.placed = there[i];
        } else if (options_.dryRun) {
          file.word = suffix > 0 ? "rename" : "import";
        } else {
          Copy(file, fd, folder, suffix > 0);
          copiedHere = true;
        }
        if (file.word[0] != 's') copied_[KeyOf(*file.content.fingerprint)] = NameOf(file.destName).shown;
      }
      if (copiedHere) {
        listener_.Done();
      } else {
        Handled(file);
      }
    }
  }

  // Whether the copies get thumbnails, and so whether the card's read makes them.
  bool Thumbnails() const { return !options_.dryRun && thumbs::Keeping(); }

  void Copy(CardFile& file, int fd, const std::string& folder, bool suffixed) {
    if (full_) return Skip(file, "not imported: DEST is full");
    const std::uint64_t size = file.content.fingerprint->size;
    std::uint64_t counted = 0;
    CopyResult result = CopyVerified(file.path, *file.content.fingerprint, fd, tree_.FolderPath(folder), file.destName,
                                     [&](std::uint64_t bytes) {
                                       bytes = std::min(bytes, size - counted);
                                       counted += bytes;
                                       listener_.BytesDone(bytes);
                                     });
    // A copy that stopped short counts its whole size as done, and no more.
    listener_.BytesDone(size - counted);
    if (result.mismatch) return Skip(file, "the copy read back differs from the card");
    if (result.error == EEXIST) return Skip(file, "its name in DEST was taken while it was copied");
    if (result.error != 0) {
      if (IsFull(result.error)) full_ = true;
      return Skip(file, std::string("cannot copy: ") + std::strerror(result.error));
    }
    file.word = suffixed ? "renamed" : "imported";
    file.placed = result.copy;
  }

  // Hands the copies of a batch to the store as one batch: they are durable at its end, or fail.
  void Catalogue(std::vector<CardFile>& files) {
    std::vector<fullcat::NewEntry> entries;
    std::vector<CardFile*> handed;
    const std::string today = Today();
    for (CardFile& file : files) {
      if (!file.word) continue;
      const std::string_view word = file.word;
      if (word != "imported" && word != "renamed" && word != "kept") continue;
      entries.push_back({file.destName, today, file.placed, file.content.picture});
      handed.push_back(&file);
    }
    if (entries.empty()) return;
    const fullcat::Answer<std::vector<fullcat::AddResult>> answer = fullcat::Add(entries);
    const bool addFailed = !store_.Tell(answer.status);
    const std::vector<fullcat::AddResult>& results = answer.result;
    lookalikes_.Forget();
    std::vector<AddedPicture> added;
    for (std::size_t i = 0; i < handed.size() && i < results.size(); ++i) {
      if (results[i] == fullcat::AddResult::Added || results[i] == fullcat::AddResult::AddedPicture) {
        CardFile& file = *handed[i];
        AddedPicture& picture = added.emplace_back(AddedPicture{file.destPath, file.placed, {}});
        // The copy is catalogued by the bytes it was read back with: the same as the card's,
        // whose thumbnail it then shows.
        if (file.content.fingerprint == file.placed) picture.thumbnail = std::move(file.content.thumbnail);
      }
    }
    // The copies are catalogued and durable; a thumbnail that cannot be kept costs only itself.
    KeepThumbnails(Homedir, added);
    for (std::size_t i = 0; i < handed.size(); ++i) {
      CardFile& file = *handed[i];
      switch (i < results.size() ? results[i] : fullcat::AddResult::Failed) {
        case fullcat::AddResult::Added:
        case fullcat::AddResult::AddedPicture: break;  // a second picture of a name goes beside its first
        case fullcat::AddResult::Duplicate: {
          // This picture under this name, even when an earlier add of it in the batch failed: no
          // entry at all is a failure. After a failure of the store the entry comes without the
          // fingerprint it may have: nothing then says that this copy is the one catalogued.
          const fullcat::Found found = fullcat::Find(file.destName);
          const bool findFailed = !store_.Tell(found.status);
          if (!found.entry || (!found.entry->fingerprint && (addFailed || findFailed))) file.word = "failed";
          break;
        }
        case fullcat::AddResult::Invalid: Skip(file, "not a file name"); break;
        case fullcat::AddResult::Failed: file.word = "failed"; break;
      }
    }
  }

  // Hands the outcome of a batch to the listener, and counts what went wrong in it. A file in
  // this batch that was cancelled before it was looked at has no outcome and no record.
  void Write(const std::vector<CardFile>& files) {
    std::vector<ImportedFile> told;
    told.reserve(files.size());
    for (const CardFile& file : files) {
      if (file.cancelled) continue;
      ImportedFile out;
      out.word = file.word ? file.word : "failed";
      out.path = file.path;
      const std::string_view word = out.word;
      if (word == "skipped") {
        out.name = file.name.shown;
        out.reason = file.reason;
        negative_ = true;
      } else if (word == "copy" || word == "similar") {
        out.name = file.name.shown;
        out.other = file.other;
      } else if (word == "present" || word == "failed") {
        out.name = file.name.shown;
        failed_ = failed_ || word == "failed";
      } else {
        out.name = file.destName.empty() ? file.name.shown : NameOf(file.destName).shown;
        out.destPath = file.destPath;
      }
      told.push_back(std::move(out));
    }
    listener_.Batch(told);
  }

  static constexpr int kMostSuffixes = 9999;

  const ImportOptions& options_;
  ImportListener& listener_;
  DestTree tree_;
  std::set<std::string> planned_;              // DEST paths given to a file in this run
  std::map<ContentKey, std::string> copied_;   // contents placed in this run, and their NAME
  ManyLookalikes lookalikes_;                  // the look-alike questions of a large card
  long leftClock_ = 0;
  bool full_ = false, failed_ = false, negative_ = false, stopped_ = false;
  StoreFailures store_;  // the store's failures, each shown as its message
};

}  // namespace

ImportSummary ImportCardPictures(const std::string& card, const std::string& dest, const ImportOptions& options,
                                 ImportListener& listener, std::ostream& notes) {
  // The whole card is listed first: a shot's files are found wherever the walk meets them, and
  // DEST may lie inside the card without its new files being taken again.
  std::vector<std::string> paths;
  std::map<std::string, std::uint64_t> sizes;
  long leftOnCard = 0;
  const Exclusion exclusion(options.exclude);
  WalkOptions walkOptions = options.walk;
  walkOptions.exclude = &exclusion;
  const std::size_t belowCard = card.size() + (!card.empty() && card.back() == '/' ? 0 : 1);
  FolderWalk walk(card, walkOptions, notes);
  for (std::string path; walk.Next(path);) {
    if (exclusion.ExcludesFile(std::string_view(path).substr(std::min(belowCard, path.size())))) continue;
    if (!IsCardPicture(FileNameOf(path))) {
      ++leftOnCard;
      continue;
    }
    if (options.takes && !options.takes(path)) continue;
    struct stat status {};
    std::uint64_t bytes = 0;
    if (stat(path.c_str(), &status) == 0) {
      bytes = static_cast<std::uint64_t>(status.st_size);
      sizes[path] = bytes;
    }
    listener.Seen(bytes);
    paths.push_back(std::move(path));
  }

  listener.Listed(leftOnCard);

  Importer importer(dest, options, listener);
  const std::vector<CardGroup> groups = GroupShots(paths);
  const std::size_t most = static_cast<std::size_t>(options.batchFiles < 1 ? 1 : options.batchFiles);
  // A batch is hashed whole before its first copy, so it is kept small enough for the copies to
  // read the card's files from memory again, and for its lines to come now and then.
  auto bytesOf = [&](const CardGroup& group) {
    std::uint64_t bytes = 0;
    for (const std::string& path : group.paths) bytes += sizes.count(path) ? sizes[path] : 0;
    return bytes;
  };
  for (std::size_t next = 0; next < groups.size() && !importer.Stopped();) {
    std::vector<CardGroup> batch;
    std::size_t files = 0;
    std::uint64_t bytes = 0;
    while (next < groups.size() &&
           (batch.empty() || (files + groups[next].paths.size() <= most && bytes + bytesOf(groups[next]) <= options.batchBytes))) {
      files += groups[next].paths.size();
      bytes += bytesOf(groups[next]);
      batch.push_back(groups[next++]);
    }
    importer.Batch(batch);
  }
  ImportSummary summary = importer.Finish();
  summary.leftOnCard = leftOnCard;
  summary.walkFailed = walk.failed();
  return summary;
}
