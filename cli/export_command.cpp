#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/catalogue_json.h"
#include "cli/commands.h"
#include "cli/store_failures.h"
#include "cli/escaping.h"
#include "cli/listing_pages.h"
#include "cli/names.h"
#include "shell/TAVROLIN.h"
#include "store/full_catalogue.h"

namespace {

// The temporary file of an export in hand, removed when the user stops the tool (Ctrl-C, a
// closed terminal, kill), so that a stopped export leaves nothing behind it; only a SIGKILL or a
// crash can leave it.
char gTemporary[PATH_MAX + 1];
constexpr int kStoppingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTemporaryAndStop(int signal) {
  unlink(gTemporary);
  std::signal(signal, SIG_DFL);
  raise(signal);
}

// Holds the stopping signals back while it lives; one that came meanwhile is taken at its end.
class StopsHeld {
 public:
  StopsHeld() {
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : kStoppingSignals) sigaddset(&stops, signal);
    sigprocmask(SIG_BLOCK, &stops, &before_);
  }
  ~StopsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  StopsHeld(const StopsHeld&) = delete;
  StopsHeld& operator=(const StopsHeld&) = delete;

 private:
  sigset_t before_{};
};

class TemporaryRemovedOnSignals {
 public:
  TemporaryRemovedOnSignals() = default;
  ~TemporaryRemovedOnSignals() { Disarm(); }
  TemporaryRemovedOnSignals(const TemporaryRemovedOnSignals&) = delete;
  TemporaryRemovedOnSignals& operator=(const TemporaryRemovedOnSignals&) = delete;

  void Arm(const std::string& path) {
    if (armed_ || path.size() >= sizeof gTemporary) return;
    std::memcpy(gTemporary, path.c_str(), path.size() + 1);
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndStop;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kStoppingSignals); ++i) sigaction(kStoppingSignals[i], &action, &old_[i]);
    armed_ = true;
  }
  void Disarm() {
    if (!armed_) return;
    for (std::size_t i = 0; i < std::size(kStoppingSignals); ++i) sigaction(kStoppingSignals[i], &old_[i], nullptr);
    gTemporary[0] = '\0';
    armed_ = false;
  }

 private:
  struct sigaction old_[std::size(kStoppingSignals)] {};
  bool armed_ = false;
};

// Where the lines go: standard output, or a temporary file beside FILE that is flushed and then
// renamed to FILE, so that an export stopped at any moment leaves FILE as it was (at worst a
// temporary file ".FILE.tavrolin-export-*" beside it), never half an export under its name.
class Sink {
 public:
  Sink(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
  ~Sink() {
    if (fd_ >= 0) close(fd_);
    if (!temporary_.empty()) unlink(temporary_.c_str());
    removal_.Disarm();
  }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  bool Open(const std::string& path) {
    path_ = path;
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) return Fail(path, EISDIR);
    folder_ = folder;
    std::string pattern = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + "." + base +
                          ".tavrolin-export-XXXXXX";
    // A stop between the making of the temporary file and the arming of its removal would leave
    // it behind: the stopping signals wait until both are done.
    const StopsHeld held;
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) return Fail(path, errno);
    temporary_ = pattern;
    removal_.Arm(temporary_);
    return true;
  }

  bool Write(std::string_view bytes) {
    if (fd_ < 0) {
      errno = 0;
      out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out_) return Fail("", errno != 0 ? errno : EIO);
      return true;
    }
    while (!bytes.empty()) {
      const ssize_t wrote = write(fd_, bytes.data(), bytes.size());
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) return Fail(path_, errno);
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
  }

  // The export is whole: it takes its name, durably.
  bool Finish() {
    if (fd_ < 0) {
      errno = 0;
      out_.flush();
      return out_ ? true : Fail("", errno != 0 ? errno : EIO);
    }
    // A new file gets the mode that the user's umask gives new files, not the temporary's 0600.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd_, 0666 & ~mask) != 0 || fsync(fd_) != 0) return Fail(path_, errno);
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0) return Fail(path_, errno);
    {
      // Renamed and disarmed together, so that a stop never removes what is FILE's by then.
      const StopsHeld held;
      if (rename(temporary_.c_str(), path_.c_str()) != 0) return Fail(path_, errno);
      temporary_.clear();
      removal_.Disarm();
    }
    // The rename itself is durable once the folder is flushed.
    const int folder = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      fsync(folder);
      close(folder);
    }
    return true;
  }

 private:
  bool Fail(const std::string& path, int error) {
    if (path.empty()) {
      err_ << "tavrolin-cli: cannot write the output: " << std::strerror(error) << '\n';
    } else {
      err_ << "tavrolin-cli: cannot write " << path << ": " << std::strerror(error) << '\n';
    }
    return false;
  }

  std::ostream& out_;
  std::ostream& err_;
  std::string path_, folder_, temporary_;
  int fd_ = -1;
  TemporaryRemovedOnSignals removal_;
};

}  // namespace

ExitCode ExportCatalogue(const std::optional<std::string>& file, std::ostream& out, Output& io, int pageSize) {
  if (pageSize < 1) pageSize = 1;
  StoreFailures store;
  const fullcat::Answer<std::int64_t> countBefore = fullcat::CountEntries();
  store.Tell(countBefore.status);
  Sink sink(out, io.err);
  if (file && !sink.Open(*file)) return ExitCode::Failure;

  std::string lines;
  AppendExportHeader(lines);
  // The catalogue's one listing, page by page, each entry with its record and fingerprint; an
  // 8.3 name that the table holds several times (every damaged record is BADREC) is written once,
  // as its record is found by it.
  ListingPages pages("", fullcat::Asked::Key, fullcat::ListDetail::Records);
  std::optional<fullcat::Entry> previous;
  bool failed = false, damaged = false;
  ExportLine check;
  long long written = 0;
  for (;;) {
    const fullcat::Answer<std::vector<fullcat::Entry>> listed = pages.Next(pageSize);
    const std::vector<fullcat::Entry>& page = listed.result;
    if (!store.Tell(listed.status) || store.any()) {
      failed = true;  // the store has said why; an export without its end is never restored
      break;
    }
    for (const fullcat::Entry& entry : page) {
      const bool repeated = previous && !entry.full && SameListedName(*previous, entry);
      previous = entry;
      if (repeated) continue;
      io.progress.Seen();
      const std::size_t lineStart = lines.size();
      AppendExportEntry(lines, entry);
      // A damaged record (a date that is no day, a name no file can have) is exported as it is
      // stored, but restore refuses its line: the user hears of it now, not when the catalogue
      // is gone.
      const std::string_view line(lines.data() + lineStart, lines.size() - lineStart - 1);
      if (std::optional<std::string> problem = ReadExportLine(line, check)) {
        io.progress.Hide();
        io.err << "tavrolin-cli: " << Escaped(ShownName(entry)) << " is damaged in the catalogue, and restore refuses "
               << "its line: " << *problem << '\n';
        damaged = true;
      }
      // Every further picture of the name follows it, a line each, as restore adds them back:
      // beside the first.
      if (entry.fingerprint) {
        const fullcat::Answer<std::vector<fullcat::Entry>> pictures = fullcat::Pictures(entry);
        store.Tell(pictures.status);
        for (std::size_t p = 1; p < pictures.result.size(); ++p) AppendExportEntry(lines, pictures.result[p]);
      }
      io.progress.Done();
      ++written;
    }
    io.progress.Hide();
    if (store.any()) {
      failed = true;  // a name without its further pictures: the export is not ended
      break;
    }
    if (!sink.Write(lines)) return ExitCode::Failure;
    lines.clear();
    if (static_cast<int>(page.size()) < pageSize) break;  // the catalogue ended inside this page
  }
  // The store reads each page apart from the others, so a change made by another program between
  // two of them could be half in the export: when the number of entries moved, it is not ended.
  if (!failed) {
    const fullcat::Answer<std::int64_t> countAfter = fullcat::CountEntries();
    failed = !store.Tell(countAfter.status);
    if (!failed && countAfter.result != countBefore.result) {
      io.err << "tavrolin-cli: another program added or deleted entries during the export; run it again\n";
      failed = true;
    }
  }
  if (failed) return ExitCode::Failure;
  AppendExportEnd(lines);
  if (!sink.Write(lines) || !sink.Finish()) return ExitCode::Failure;
  if (file) {
    io.report.Write({Field::Text("outcome", "exported"), Field::Number("entries", written), Field::Path(*file)});
  }
  return damaged ? ExitCode::Negative : ExitCode::Ok;
}
