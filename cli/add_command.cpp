#include <algorithm>
#include <string>
#include <vector>

#include "app/TAVROLIN.h"
#include "app/addcontent.h"
#include "app/fcprec.h"
#include "cli/commands.h"
#include "cli/file_contents.h"
#include "cli/names.h"
#include "store/full_catalogue.h"

namespace {

// One file of the command and what became of it.
struct Outcome {
  std::string path;
  std::optional<PathStatus> status;  // what the file list learnt of the path, when it looked
  FileName name;
  const char* word = nullptr;  // added, duplicate, conflict, skipped or failed
  std::string reason;          // skipped only
};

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
void AddBatch(std::vector<Outcome>& batch, const std::optional<std::string>& date, Output& io) {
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
    entries.push_back({named[i]->name.name, date ? *date : Today(), content.fingerprint});
    handed.push_back(named[i]);
  }
  if (entries.empty()) return;
  InKeyOrder(entries, handed);

  const std::vector<AddAnswer> answers = AddToCatalogue(hwnd, entries);
  for (std::size_t i = 0; i < handed.size(); ++i) {
    Outcome& file = *handed[i];
    const AddAnswer answer = i < answers.size() ? answers[i] : AddAnswer{};
    switch (answer.verdict) {
      // A copy is catalogued under its own name, as any new name (app/addcontent.h).
      case AddVerdict::Added:
      case AddVerdict::Copy: file.word = "added"; break;
      case AddVerdict::Duplicate: file.word = "duplicate"; break;
      case AddVerdict::Conflict: file.word = "conflict"; break;
      case AddVerdict::Invalid:
        file.word = "skipped";
        file.reason = "not a file name";
        break;
      case AddVerdict::Failed: file.word = "failed"; break;  // the store has shown why
    }
    // A full name already catalogued is written as it was catalogued ("CAFÉ.JPG" for café.jpg);
    // an 8.3 name's picid is the same either way.
    const bool catalogued = answer.verdict == AddVerdict::Duplicate || answer.verdict == AddVerdict::Conflict;
    if (catalogued && file.name.split.kind == names::NameKind::Full && answer.catalogued) {
      file.name.shown = ShownName(*answer.catalogued);
    }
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

    AddBatch(batch, date, io);
    for (const Outcome& file : batch) {
      if (file.word[0] == 's') {
        io.report.Write({Field::Text("outcome", file.word), Field::Text("name", file.name.shown),
                         Field::Text("reason", file.reason), Field::Path(file.path)});
      } else {
        io.report.Write({Field::Text("outcome", file.word), Field::Text("name", file.name.shown),
                         Field::Path(file.path)});
      }
      failed = failed || file.word[0] == 'f';
      negative = negative || file.word[0] == 's' || file.word[0] == 'c';
    }
    io.report.Flush();
  }
  if (failed || files.failed() || io.log.shown() != shownBefore) return ExitCode::Failure;
  return negative ? ExitCode::Negative : ExitCode::Ok;
}
