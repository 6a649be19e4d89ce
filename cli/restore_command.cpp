#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/export_file.h"
#include "cli/names.h"
#include "cli/store_failures.h"
#include "shell/TAVROLIN.h"
#include "store/full_catalogue.h"

namespace {

// One entry of the file and what became of it.
struct Restored {
  ExportLine line;
  const char* word = "failed";  // restored, duplicate or failed
};

const char* WordOf(fullcat::AddResult result) {
  switch (result) {
    case fullcat::AddResult::Added:
    case fullcat::AddResult::AddedPicture: return "restored";
    case fullcat::AddResult::Duplicate: return "duplicate";
    case fullcat::AddResult::Invalid:  // checked with the file; the store would not take it either
    case fullcat::AddResult::Failed: break;
  }
  return "failed";
}

// Hands one batch to the store, which makes it durable at its end or fails every entry of it that
// is not, each with its own date and fingerprint, exactly as the file has them.
void RestoreBatch(std::vector<Restored>& batch, StoreFailures& store) {
  std::vector<fullcat::NewEntry> entries;
  entries.reserve(batch.size());
  for (const Restored& item : batch) entries.push_back(item.line.entry);
  const fullcat::Answer<std::vector<fullcat::AddResult>> added = fullcat::Add(entries);
  store.Tell(added.status);
  const std::vector<fullcat::AddResult>& results = added.result;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    Restored& item = batch[i];
    const fullcat::AddResult result = i < results.size() ? results[i] : fullcat::AddResult::Failed;
    item.word = WordOf(result);
    if (result != fullcat::AddResult::Duplicate && result != fullcat::AddResult::AddedPicture) continue;
    const bool full = names::SplitFileName(item.line.entry.name).kind == names::NameKind::Full;
    if (!full && !item.line.entry.fingerprint) continue;
    const fullcat::Found found = fullcat::Find(item.line.entry.name);
    store.Tell(found.status);
    const std::optional<fullcat::Entry>& entry = found.entry;
    if (!entry) continue;
    // A full name catalogued already is written as it was catalogued, as add writes it.
    if (full) item.line.shown = ShownName(*entry);
  }
}

}  // namespace

ExitCode RestoreEntries(ExportFile& file, Output& io, int batchRecords) {
  if (batchRecords < 1) batchRecords = 1;
  bool failed = false;
  StoreFailures store;
  for (;;) {
    std::vector<Restored> batch;
    for (ExportLine line; static_cast<int>(batch.size()) < batchRecords && file.Next(line);) {
      io.progress.Seen();
      batch.push_back({std::move(line)});
    }
    if (batch.empty()) break;
    RestoreBatch(batch, store);
    for (const Restored& item : batch) {
      io.progress.Done();
      io.report.Write({Field::Text("outcome", item.word), Field::Text("name", item.line.shown)});
      failed = failed || item.word[0] == 'f';
    }
    // Each "restored" stands for an entry on disk by the time it can be read.
    io.report.Flush();
  }
  if (failed || file.failed() || store.any()) return ExitCode::Failure;
  return ExitCode::Ok;
}
