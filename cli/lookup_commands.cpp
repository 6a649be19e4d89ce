#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/TAVROLIN.h"
#include "app/typedname.h"
#include "cli/commands.h"
#include "cli/entry_record.h"
#include "cli/escaping.h"
#include "cli/file_contents.h"
#include "cli/names.h"
#include "platform/kernel/lstr.h"
#include "store/FCP.h"
#include "store/full_catalogue.h"

namespace {

// One file of check and its answer.
struct Checked {
  std::string path;
  std::optional<PathStatus> status;  // what the file list learnt of the path, when it looked
  FileName name;
  const char* outcome = "absent";  // present, absent, changed, copy or failed
  std::string other;               // copy: NAME of the catalogued file with the same content
};

// NAME of the entry catalogued under name, or fallback when it cannot be had.
std::string CataloguedName(std::string_view name, std::string fallback) {
  std::optional<fullcat::Entry> entry = fullcat::Find(hwnd, name);
  return entry ? ShownName(*entry) : std::move(fallback);
}

void CheckBatch(std::vector<Checked>& batch, Output& io) {
  std::vector<std::string> paths;
  std::vector<std::optional<PathStatus>> statuses;
  std::vector<Checked*> named;
  for (Checked& file : batch) {
    // A name that cannot be catalogued never was: it is absent, whatever the file holds.
    if (file.name.problem) {
      io.progress.Done();
    } else {
      paths.push_back(file.path);
      statuses.push_back(file.status);
      named.push_back(&file);
    }
  }
  std::vector<FileContent> contents = ReadContents(paths, io.progress, statuses);
  // The lookups go in slices, each one read of the catalogue (fullcat::OneRead): short enough
  // that a writer that comes meanwhile waits no longer than for a single lookup's few.
  constexpr std::size_t kSliceNames = 1024;
  constexpr auto kSliceTime = std::chrono::milliseconds(50);
  std::optional<fullcat::OneRead> slice;
  std::size_t sliceNames = 0;
  auto sliceStart = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < named.size(); ++i) {
    if (!slice || sliceNames == kSliceNames || std::chrono::steady_clock::now() - sliceStart >= kSliceTime) {
      slice.reset();
      slice.emplace(hwnd);
      sliceNames = 0;
      sliceStart = std::chrono::steady_clock::now();
    }
    ++sliceNames;
    Checked& file = *named[i];
    const FileContent& content = contents[i];
    // Without its bytes a file cannot be told from another under its name: it has no answer.
    if (content.state == ContentState::Unreadable || content.state == ContentState::Changing) {
      file.outcome = "failed";
      io.err << "tavrolin-cli: " << Escaped(file.path) << ": " << UnreadableReason(content) << '\n';
      continue;
    }
    const long before = io.log.shown();
    fullcat::CheckAnswer answer = fullcat::Check(hwnd, file.name.name, content.fingerprint);
    // A record that could not be read looks like one that is not there; the store's message
    // tells them apart.
    if (io.log.shown() != before) answer.result = fullcat::CheckResult::Failed;
    switch (answer.result) {
      case fullcat::CheckResult::Present: file.outcome = "present"; break;
      case fullcat::CheckResult::Absent: file.outcome = "absent"; break;
      case fullcat::CheckResult::Changed: file.outcome = "changed"; break;
      case fullcat::CheckResult::Copy:
        file.outcome = "copy";
        file.other = CataloguedName(answer.other, answer.other);
        break;
      case fullcat::CheckResult::Failed: file.outcome = "failed"; break;  // the store has shown why
    }
    // A catalogued full name is written as it was catalogued; an 8.3 name's picid is the same.
    const bool catalogued = answer.result == fullcat::CheckResult::Present || answer.result == fullcat::CheckResult::Changed;
    if (catalogued && file.name.split.kind == names::NameKind::Full && answer.entry) {
      file.name.shown = ShownName(*answer.entry);
    }
  }
}

}  // namespace

ExitCode CheckFiles(FileList& files, bool onlyNew, Output& io, int batchFiles) {
  if (batchFiles < 1) batchFiles = 1;
  bool missing = false;
  bool failed = false;
  // Output that cannot be written ends the check; the tool says why.
  while (!io.report.failed()) {
    // A batch's files are hashed together, on every core, before any of them is answered.
    std::vector<Checked> batch;
    for (std::string path; batch.size() < static_cast<std::size_t>(batchFiles) && files.Next(path);) {
      io.progress.Seen();
      Checked& file = batch.emplace_back();
      file.name = NameOfFile(path);
      file.path = std::move(path);
      file.status = files.status();
    }
    if (batch.empty()) break;

    CheckBatch(batch, io);
    for (const Checked& file : batch) {
      const std::string_view outcome = file.outcome;
      missing = missing || outcome != "present";
      failed = failed || outcome == "failed";
      if (onlyNew) {
        // Every file that is not present is new to the archive: one never seen, a different
        // picture under a catalogued name, and a copy of a catalogued picture under a new name.
        if (outcome == "present" || outcome == "failed") continue;
      }
      // The lines of --new are paths alone, for xargs and the like; a JSON object names its
      // fields, so it keeps the verdict.
      if (onlyNew && io.report.format() != OutputFormat::Json) {
        io.report.Write({Field::Path(file.path)});
      } else if (outcome == "copy") {
        io.report.Write({Field::Text("outcome", outcome), Field::Text("name", file.name.shown),
                         Field::Text("other", file.other), Field::Path(file.path)});
      } else {
        io.report.Write({Field::Text("outcome", outcome), Field::Text("name", file.name.shown), Field::Path(file.path)});
      }
    }
  }
  if (failed || files.failed()) return ExitCode::Failure;
  return missing ? ExitCode::Negative : ExitCode::Ok;
}

ExitCode ShowInfo(const std::string& name, Output& io) {
  // With EmptyText::Blank there is always a lookup.
  const TypedLookup lookup = LookupInCatalogue(name, EmptyText::Blank).value_or(TypedLookup{});
  const std::string& asked = lookup.name;
  long before = io.log.shown();
  const fullcat::Found found = FindLookup(hwnd, lookup);
  const std::optional<fullcat::Entry>& entry = found.entry;
  if (!entry) {
    if (found.failed || io.log.shown() != before) return ExitCode::Failure;
    // The note is the answer, not an error: with -q the exit code gives it alone.
    if (io.report.format() != OutputFormat::None) {
      // A text that is no file name may leave the key rule an empty key: the note names the text.
      io.err << "tavrolin-cli: " << Escaped(asked.empty() ? name : asked) << " is not catalogued\n";
    }
    return ExitCode::Negative;
  }
  return WriteEntryRecord(*entry, io) ? ExitCode::Ok : ExitCode::Failure;
}
