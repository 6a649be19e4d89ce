#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/file_contents.h"
#include "cli/keep_thumbnails.h"
#include "cli/many_lookalikes.h"
#include "cli/names.h"
#include "cli/store_failures.h"
#include "shell/TAVROLIN.h"
#include "shell/addcontent.h"
#include "shell/fcprec.h"
#include "store/full_catalogue.h"
#include "store/thumbnails.h"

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
              Output& io, std::vector<AddedPicture>& pictures, StoreFailures& store) {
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
  // The thumbnails kept after the add come from the same decode as the picture keys.
  std::vector<FileContent> contents =
      ReadContents(paths, io.progress, statuses, thumbs::Keeping() ? kMostThumbnailsHeld : 0);
  for (std::size_t i = 0; i < named.size(); ++i) named[i]->content = std::move(contents[i]);

  std::vector<fullcat::NewEntry> entries;
  std::vector<Outcome*> handed;  // the files of entries, in their order
  for (std::size_t i = 0; i < named.size(); ++i) {
    const FileContent& content = named[i]->content;
    // A file whose bytes cannot be read is not catalogued without them (shell/addcontent.h).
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

  std::vector<std::optional<fullcat::LookalikeQuery>> queries;
  queries.reserve(handed.size());
  for (const Outcome* file : handed) queries.push_back(file->content.lookalike);
  const fullcat::Answer<std::vector<AddAnswer>> added =
      AddToCatalogue(entries, queries, [&](fullcat::CheckedFile& file) { store.Tell(lookalikes.Prepare(file)); });
  store.Tell(added.status);
  const std::vector<AddAnswer>& answers = added.result;
  lookalikes.Forget();  // the catalogue has changed
  for (std::size_t i = 0; i < handed.size() && i < answers.size(); ++i) {
    // A duplicate of the same file may lack its thumbnail (an add stopped before it kept them).
    const AddVerdict verdict = answers[i].verdict;
    if (verdict != AddVerdict::Invalid && verdict != AddVerdict::Failed && entries[i].fingerprint) {
      pictures.push_back({handed[i]->path, *entries[i].fingerprint, std::move(handed[i]->content.thumbnail)});
    }
  }
  for (std::size_t i = 0; i < handed.size(); ++i) {
    Outcome& file = *handed[i];
    const AddAnswer answer = i < answers.size() ? answers[i] : AddAnswer{};
    switch (answer.verdict) {
      // A copy or a look-alike is catalogued under its own name, as any new name (shell/addcontent.h).
      case AddVerdict::Added: file.word = "added"; break;
      // Another picture of a catalogued name, now beside its others.
      case AddVerdict::AddedPicture: file.word = "changed"; break;
      case AddVerdict::Copy: file.word = "copy"; break;
      case AddVerdict::Similar: file.word = "similar"; break;
      case AddVerdict::Duplicate: file.word = "duplicate"; break;
      case AddVerdict::LeftOut:  // not asked for: the tool catalogues a look-alike, as "similar"
        file.word = "skipped";
        file.reason = "looks like " + answer.other;
        break;
      case AddVerdict::Invalid:
        file.word = "skipped";
        file.reason = "not a file name";
        break;
      case AddVerdict::Failed: file.word = "failed"; break;  // the store has shown why
    }
    if (answer.verdict == AddVerdict::Copy || answer.verdict == AddVerdict::Similar) {
      file.other = CataloguedName(answer.other_entry, answer.other);
    }
    // A full name already catalogued is written as it was catalogued ("CAFÉ.JPG" for café.jpg);
    // an 8.3 name's picid is the same either way.
    if (answer.catalogued && file.name.split.kind == names::NameKind::Full) {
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
  StoreFailures store;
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

    std::vector<AddedPicture> pictures;  // catalogued for their file: their thumbnails are kept
    AddBatch(batch, date, lookalikes, io, pictures, store);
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
    // After the records, which stand for entries on disk already: the thumbnails are extra, and a
    // stop while they are made costs only them (the next add of the same files makes them).
    std::string problem;
    if (KeepThumbnails(Homedir, pictures, &problem) < 0) {
      io.progress.Hide();
      io.err << "tavrolin-cli: no thumbnails kept in compthmb.db: " << problem << "\n";
    }
  }
  if (failed || files.failed() || store.any()) return ExitCode::Failure;
  return negative ? ExitCode::Negative : ExitCode::Ok;
}
