#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "app/TAVROLIN.h"
#include "app/fcprec.h"
#include "cli/commands.h"
#include "cli/file_contents.h"
#include "cli/many_lookalikes.h"
#include "cli/names.h"
#include "pictures/lookalike_index.h"
#include "store/full_catalogue.h"

namespace {

// One file of the command and what became of it.
struct Outcome {
  std::string path;
  std::optional<PathStatus> status;  // what the file list learnt of the path, when it looked
  FileName name;
  const char* word = nullptr;  // added, changed, copy, similar, duplicate, skipped or failed
  std::string reason;          // skipped only
  std::string other;           // copy, similar: NAME of the catalogued picture
  FileContent content;         // what reading the file found
};

// NAME of the entry catalogued under name, or fallback when it cannot be had.
std::string CataloguedName(std::string_view name, std::string fallback) {
  std::optional<fullcat::Entry> entry = fullcat::Find(hwnd, name);
  return entry ? ShownName(*entry) : std::move(fallback);
}

// What the catalogue held of each entry's picture before the batch, as check tells it; a picture
// that an earlier file of the batch brings under another name is a copy of that one, or a
// look-alike.
std::vector<fullcat::CheckAnswer> VerdictsBefore(const std::vector<fullcat::NewEntry>& entries,
                                                 const std::vector<Outcome*>& handed, ManyLookalikes& lookalikes) {
  std::vector<fullcat::CheckAnswer> answers(entries.size());
  std::map<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>, std::size_t> by_bytes;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> by_image;
  constexpr std::size_t kSliceNames = 1024;
  std::optional<fullcat::OneRead> slice;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const FileContent& content = handed[i]->content;
    if (!content.fingerprint || content.fingerprint->size == 0) continue;
    if (i % kSliceNames == 0) {
      slice.reset();
      slice.emplace(hwnd);
    }
    fullcat::CheckedFile checked{content.fingerprint, content.picture, content.lookalike};
    lookalikes.Prepare(checked);
    answers[i] = fullcat::Check(hwnd, entries[i].name, checked);
    if (answers[i].result == fullcat::CheckResult::Copy) answers[i].other = CataloguedName(answers[i].other, answers[i].other);
    if (answers[i].result == fullcat::CheckResult::Similar) answers[i].other = CataloguedName(answers[i].other, answers[i].other);
    const auto bytes = std::tuple{content.fingerprint->size, content.fingerprint->hash.high, content.fingerprint->hash.low};
    const std::optional<std::pair<std::uint64_t, std::uint64_t>> image =
        content.picture.image ? std::optional(std::pair{content.picture.image->high, content.picture.image->low}) : std::nullopt;
    const bool unknown = answers[i].result == fullcat::CheckResult::Absent || answers[i].result == fullcat::CheckResult::Changed ||
                         answers[i].result == fullcat::CheckResult::Similar;
    std::optional<std::size_t> earlier;
    if (auto at = by_bytes.find(bytes); at != by_bytes.end()) earlier = at->second;
    if (!earlier && image) {
      if (auto at = by_image.find(*image); at != by_image.end()) earlier = at->second;
    }
    if (unknown && earlier && handed[*earlier]->name.split.key != handed[i]->name.split.key) {
      answers[i].result = fullcat::CheckResult::Copy;
      answers[i].other = handed[*earlier]->name.shown;
    }
    by_bytes.emplace(bytes, i);
    if (image) by_image.emplace(*image, i);
  }
  // Look-alikes among the batch's own pictures: an index of their looks, each picture looked
  // for among those before it.
  std::vector<std::uint64_t> looks;
  std::vector<std::uint32_t> ids;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (handed[i]->content.picture.perceptual && handed[i]->content.lookalike) {
      looks.push_back(*handed[i]->content.picture.perceptual);
      ids.push_back(static_cast<std::uint32_t>(i));
    }
  }
  if (looks.size() < 2) return answers;
  const pictures::LookalikeIndex batch(looks, ids);
  for (std::uint32_t i : ids) {
    fullcat::CheckAnswer& answer = answers[i];
    if (answer.result != fullcat::CheckResult::Absent && answer.result != fullcat::CheckResult::Changed) continue;
    pictures::PerceptualHashes turns;
    turns.turns = handed[i]->content.lookalike->turns;
    for (const pictures::LookalikeIndex::Match& match : batch.FindAnyTurn(turns, fullcat::kLookalikeBits)) {
      if (match.id >= i || handed[match.id]->name.split.key == handed[i]->name.split.key) continue;
      answer.result = fullcat::CheckResult::Similar;
      answer.other = handed[match.id]->name.shown;
      break;
    }
  }
  return answers;
}

// Today's date as the Add Files dialog stamps a record.
std::string Today() {
  recform stamped{};
  StampRecord(stamped);
  return stamped.date;
}

// Puts the full names of a batch in key order among the places that full names hold, so that the
// store looks them up, and writes them, one after the other through its index and not all over
// it. The 8.3 names keep their places, and so the order in which their records are written; two
// files of one full name keep theirs, so that the first is the one added. handed follows entries.
void InKeyOrder(std::vector<fullcat::NewEntry>& entries, std::vector<Outcome*>& handed) {
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < handed.size(); ++i) {
    if (handed[i]->name.split.kind == names::NameKind::Full) places.push_back(i);
  }
  std::vector<std::size_t> order = places;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return handed[a]->name.split.key < handed[b]->name.split.key;
  });
  std::vector<fullcat::NewEntry> sorted_entries;
  std::vector<Outcome*> sorted_handed;
  sorted_entries.reserve(order.size());
  sorted_handed.reserve(order.size());
  for (std::size_t i : order) {
    sorted_entries.push_back(std::move(entries[i]));
    sorted_handed.push_back(handed[i]);
  }
  for (std::size_t n = 0; n < places.size(); ++n) {
    entries[places[n]] = std::move(sorted_entries[n]);
    handed[places[n]] = sorted_handed[n];
  }
}

// Fingerprints the files of one batch and hands its names to the store as one batch: it makes
// them durable at its end, or fails every one of them that is not.
void AddBatch(std::vector<Outcome>& batch, const std::optional<std::string>& date, ManyLookalikes& lookalikes,
              Output& io) {
  std::vector<std::string> paths;
  std::vector<std::optional<PathStatus>> statuses;
  std::vector<Outcome*> named;  // the files whose name can be catalogued, in order
  for (Outcome& file : batch) {
    if (file.name.problem) {
      file.word = "skipped";
      file.reason = file.name.problem;
      io.progress.Done();
    } else {
      paths.push_back(file.path);
      statuses.push_back(file.status);
      named.push_back(&file);
    }
  }
  std::vector<FileContent> contents = ReadContents(paths, io.progress, statuses);
  for (std::size_t i = 0; i < named.size(); ++i) named[i]->content = contents[i];

  std::vector<fullcat::NewEntry> entries;
  std::vector<Outcome*> handed;  // the files of entries, in their order
  for (std::size_t i = 0; i < named.size(); ++i) {
    const FileContent& content = contents[i];
    // A file whose bytes cannot be read is not catalogued without them (app/addcontent.h).
    if (!AddTakes(content)) {
      named[i]->word = "skipped";
      named[i]->reason = UnreadableReason(content);
      continue;
    }
    // The date is taken anew for every record, as the dialog takes it.
    entries.push_back({named[i]->name.name, date ? *date : Today(), content.fingerprint, content.picture});
    handed.push_back(named[i]);
  }
  if (entries.empty()) return;
  InKeyOrder(entries, handed);

  const std::vector<fullcat::CheckAnswer> before = VerdictsBefore(entries, handed, lookalikes);
  std::vector<fullcat::AddResult> results = fullcat::Add(hwnd, entries);
  lookalikes.Forget();
  for (std::size_t i = 0; i < handed.size(); ++i) {
    Outcome& file = *handed[i];
    const fullcat::AddResult result = i < results.size() ? results[i] : fullcat::AddResult::Failed;
    const fullcat::CheckResult verdict = before[i].result;
    const bool elsewhere = verdict == fullcat::CheckResult::Copy || verdict == fullcat::CheckResult::Similar;
    switch (result) {
      case fullcat::AddResult::Added: file.word = elsewhere ? VerdictWord(verdict) : "added"; break;
      // Another picture of a catalogued name, now beside its others.
      case fullcat::AddResult::AddedPicture: file.word = elsewhere ? VerdictWord(verdict) : "changed"; break;
      case fullcat::AddResult::Duplicate: file.word = "duplicate"; break;
      case fullcat::AddResult::Invalid:
        file.word = "skipped";
        file.reason = "not a file name";
        break;
      case fullcat::AddResult::Failed: file.word = "failed"; break;  // the store has shown why
    }
    if (elsewhere && (result == fullcat::AddResult::Added || result == fullcat::AddResult::AddedPicture)) {
      file.other = before[i].other;
    }
    if (result == fullcat::AddResult::Added || file.name.split.kind != names::NameKind::Full) continue;
    // A full name already catalogued is written as it was catalogued ("CAFÉ.JPG" for café.jpg);
    // an 8.3 name's picid is the same either way.
    if (std::optional<fullcat::Entry> entry = fullcat::Find(hwnd, file.name.name)) file.name.shown = ShownName(*entry);
  }
}

}  // namespace

ExitCode AddFiles(FileList& files, const std::optional<std::string>& date, Output& io, int batchRecords) {
  // An "added" promises that the record is on disk, which is so only once its batch has ended;
  // so each batch's records are written when it has ended, and a long list goes in batches that
  // show progress. A batch holds batchRecords names that can be catalogued, with the files
  // skipped among them in order.
  if (batchRecords < 1) batchRecords = 1;
  bool failed = false, negative = false;
  const long shownBefore = io.log.shown();
  ManyLookalikes lookalikes;
  for (;;) {
    std::vector<Outcome> batch;
    int records = 0;
    for (std::string path; records < batchRecords && files.Next(path);) {
      io.progress.Seen();
      Outcome& file = batch.emplace_back();
      file.name = NameOfFile(path);
      file.path = std::move(path);
      file.status = files.status();
      if (!file.name.problem) ++records;
    }
    if (batch.empty()) break;

    AddBatch(batch, date, lookalikes, io);
    for (const Outcome& file : batch) {
      const std::string_view word = file.word;
      std::vector<Field> fields{Field::Text("outcome", word), Field::Text("name", file.name.shown)};
      if (word == "skipped") fields.push_back(Field::Text("reason", file.reason));
      if (word == "copy" || word == "similar") fields.push_back(Field::Text("other", file.other));
      if (!file.content.picture.taken.empty()) fields.push_back(Field::JsonText("taken", file.content.picture.taken));
      fields.push_back(Field::Path(file.path));
      io.report.Write(fields);
      failed = failed || word == "failed";
      negative = negative || word == "skipped";
    }
    io.report.Flush();
  }
  if (failed || files.failed() || io.log.shown() != shownBefore) return ExitCode::Failure;
  return negative ? ExitCode::Negative : ExitCode::Ok;
}
