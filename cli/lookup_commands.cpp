#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/entry_record.h"
#include "cli/escaping.h"
#include "cli/file_contents.h"
#include "cli/keep_thumbnails.h"
#include "cli/many_lookalikes.h"
#include "cli/names.h"
#include "cli/store_failures.h"
#include "platform/kernel/lstr.h"
#include "shell/TAVROLIN.h"
#include "shell/typedname.h"
#include "store/FCP.h"
#include "store/full_catalogue.h"

namespace {

// Writes bytes to path whole: under a temporary name in its folder, flushed, then renamed over it,
// so that a reader never meets half a picture. 0, or the errno of the step that failed.
int WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string temporary = path + ".tavrolin-" + std::to_string(::getpid()) + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return errno;
  int error = 0;
  for (std::size_t at = 0; at < bytes.size() && error == 0;) {
    const ssize_t wrote = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (wrote < 0 && errno != EINTR) error = errno;
    if (wrote > 0) at += static_cast<std::size_t>(wrote);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

// One file of check and its answer.
struct Checked {
  std::string path;
  std::optional<PathStatus> status;  // what the file list learnt of the path, when it looked
  FileName name;
  const char* outcome = "absent";  // present, absent, changed, copy, similar or failed
  std::string other;               // copy, similar: NAME of the catalogued picture
  std::string taken;               // when the file's picture was taken, when it says
};

// Why a path given to check has no file to read: a path that names nothing is a mistake, never
// a question about a name (that is --name's).
std::string NoFileReason(const Checked& file) {
  const PathStatus status = file.status ? *file.status : StatusOf(file.path);
  if (status.error == ENOENT || status.error == ENOTDIR) return "no such file (give --name to ask about a name alone)";
  if (status.error != 0) return std::string("cannot look at it: ") + std::strerror(status.error);
  return "not a regular file";
}

void CheckBatch(std::vector<Checked>& batch, bool namesOnly, ManyLookalikes& lookalikes, Output& io) {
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
  std::vector<FileContent> contents;
  if (namesOnly) {
    contents.resize(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) io.progress.Done();
  } else {
    contents = ReadContents(paths, io.progress, statuses);
  }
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
    if (content.state == ContentState::NameOnly && !namesOnly) {
      file.outcome = "failed";
      io.err << "tavrolin-cli: " << Escaped(file.path) << ": " << NoFileReason(file) << '\n';
      continue;
    }
    file.taken = content.picture.taken;
    fullcat::CheckedFile checked{content.fingerprint, content.picture, content.lookalike};
    StoreFailures store;
    store.Tell(lookalikes.Prepare(checked));
    fullcat::CheckAnswer answer = fullcat::Check(file.name.name, checked);
    // A record that could not be read is not one that is not there: the status tells them apart.
    if (!store.Tell(answer.status) || store.any()) answer.result = fullcat::CheckResult::Failed;
    file.outcome = VerdictWord(answer.result);
    if (answer.result == fullcat::CheckResult::Copy || answer.result == fullcat::CheckResult::Similar) {
      file.other = CataloguedName(answer.other_entry, answer.other);
    }
    // A catalogued full name is written as it was catalogued; an 8.3 name's picid is the same.
    const bool catalogued = answer.result == fullcat::CheckResult::Present || answer.result == fullcat::CheckResult::Changed;
    if (catalogued && file.name.split.kind == names::NameKind::Full && answer.entry) {
      file.name.shown = ShownName(*answer.entry);
    }
  }
}

}  // namespace

const char* VerdictWord(fullcat::CheckResult result) {
  switch (result) {
    case fullcat::CheckResult::Present: return "present";
    case fullcat::CheckResult::Absent: return "absent";
    case fullcat::CheckResult::Changed: return "changed";
    case fullcat::CheckResult::Copy: return "copy";
    case fullcat::CheckResult::Similar: return "similar";
    case fullcat::CheckResult::Failed: break;  // the store's message says why
  }
  return "failed";
}

ExitCode CheckFiles(FileList& files, const CheckOptions& options, Output& io, int batchFiles) {
  if (batchFiles < 1) batchFiles = 1;
  bool missing = false;
  bool failed = false;
  ManyLookalikes lookalikes;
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

    CheckBatch(batch, options.namesOnly, lookalikes, io);
    for (const Checked& file : batch) {
      const std::string_view outcome = file.outcome;
      failed = failed || outcome == "failed";
      // Not archived in any form: a picture never seen, and a different picture under a
      // catalogued name. A copy or a look-alike of a catalogued picture is archived, in another
      // form or under another name, unless the user asks for those too.
      const bool isNew = outcome == "absent" || outcome == "changed" ||
                         (options.withCopies && (outcome == "copy" || outcome == "similar"));
      missing = missing || isNew;
      if (options.onlyNew && !isNew) continue;
      // The lines of --new are paths alone, for xargs and the like; a JSON object names its
      // fields, so it keeps the verdict.
      if (options.onlyNew && io.report.format() != OutputFormat::Json) {
        io.report.Write({Field::Path(file.path)});
        continue;
      }
      std::vector<Field> fields{Field::Text("outcome", outcome), Field::Text("name", file.name.shown)};
      if (outcome == "copy" || outcome == "similar") fields.push_back(Field::Text("other", file.other));
      if (!file.taken.empty()) fields.push_back(Field::JsonText("taken", file.taken));
      fields.push_back(Field::Path(file.path));
      io.report.Write(fields);
    }
  }
  if (failed || files.failed()) return ExitCode::Failure;
  return missing ? ExitCode::Negative : ExitCode::Ok;
}

ExitCode ShowInfo(const std::string& name, Output& io, const std::optional<std::string>& thumbnail) {
  // With EmptyText::Blank there is always a lookup.
  const TypedLookup lookup = LookupInCatalogue(name, EmptyText::Blank).value_or(TypedLookup{});
  const std::string& asked = lookup.name;
  StoreFailures store;
  const fullcat::Found found = FindLookup(lookup);
  store.Tell(found.status);
  const std::optional<fullcat::Entry>& entry = found.entry;
  if (!entry) {
    if (store.any()) return ExitCode::Failure;
    // The note is the answer, not an error: with -q the exit code gives it alone.
    if (io.report.format() != OutputFormat::None) {
      // A text that is no file name may leave the key rule an empty key: the note names the text.
      io.err << "tavrolin-cli: " << Escaped(asked.empty() ? name : asked) << " is not catalogued\n";
    }
    return ExitCode::Negative;
  }
  const fullcat::Answer<std::vector<fullcat::Entry>> pictures = fullcat::Pictures(*entry);
  store.Tell(pictures.status);
  for (const fullcat::Entry& picture : pictures.result) {
    if (!WriteEntryRecord(picture, io)) return ExitCode::Failure;
  }
  if (store.any()) return ExitCode::Failure;
  if (!thumbnail) return ExitCode::Ok;
  const std::vector<std::uint8_t> jpeg =
      entry->fingerprint ? KeptThumbnail(Homedir, *entry->fingerprint) : std::vector<std::uint8_t>{};
  if (jpeg.empty()) {
    io.err << "tavrolin-cli: " << Escaped(ShownName(*entry)) << " has no stored thumbnail\n";
    return ExitCode::Negative;
  }
  if (const int error = WriteWholeFile(*thumbnail, jpeg); error != 0) {
    io.err << "tavrolin-cli: cannot write " << Escaped(*thumbnail) << ": " << std::strerror(error) << "\n";
    return ExitCode::Failure;
  }
  return ExitCode::Ok;
}
