/*
 * Reads an export twice, so that no entry is handed out before the whole file has been checked.
 * The constructor gets a file that can be rewound, copying the input when it cannot be, and Check
 * parses each line and reports the problems. Next then reads the same file again from the start
 * and gives one entry a call. Both passes go through ReadLine and share its line_ and number_,
 * which Check resets between them.
 */
#include "cli/export_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "cli/escaping.h"

namespace {

// A copy of what read gives, in a temporary file of its own, for an input that can be read only
// once (standard input, a pipe); null after the message on err.
template <typename Read>
std::FILE* Spooled(const std::string& shown, Read read, std::ostream& err) {
  // The system deletes a tmpfile when it is closed, so each failure below only has to close it.
  std::FILE* copy = std::tmpfile();
  if (!copy) {
    err << "tavrolin-cli: cannot keep " << shown << " in a temporary file: " << std::strerror(errno) << '\n';
    return nullptr;
  }
  char chunk[1 << 16];
  for (std::size_t got; (got = read(chunk, sizeof chunk)) > 0;) {
    if (std::fwrite(chunk, 1, got, copy) != got) {
      err << "tavrolin-cli: cannot keep " << shown << " in a temporary file: " << std::strerror(errno) << '\n';
      std::fclose(copy);
      return nullptr;
    }
  }
  // Bytes still in the buffer can fail to reach the disk, on a full one for example; flushing here
  // shows that before the copy is used.
  if (std::fflush(copy) != 0) {
    err << "tavrolin-cli: cannot keep " << shown << " in a temporary file: " << std::strerror(errno) << '\n';
    std::fclose(copy);
    return nullptr;
  }
  std::rewind(copy);
  return copy;
}

}  // namespace

ExportFile::ExportFile(const std::string& path, std::istream& in, std::ostream& err)
    : path_(path == "-" ? "standard input" : Escaped(path)), err_(err) {
  if (path == "-") {
    file_ = Spooled(path_, [&in](char* chunk, std::size_t size) {
      in.read(chunk, static_cast<std::streamsize>(size));
      return static_cast<std::size_t>(in.gcount());
    }, err_);
    // A read error and the end of input both end the copying with a count of 0; only bad() tells
    // them apart.
    if (file_ && in.bad()) {
      err_ << "tavrolin-cli: cannot read standard input\n";
      return;
    }
  } else {
    std::FILE* opened = std::fopen(path.c_str(), "rbe");
    struct stat status {};
    if (!opened || fstat(fileno(opened), &status) != 0) {
      err_ << "tavrolin-cli: cannot read " << path_ << ": " << std::strerror(errno) << '\n';
      if (opened) std::fclose(opened);
      return;
    }
    // A regular file is read in place and file_ takes over the handle; any other kind is copied,
    // and its handle closed here.
    if (S_ISREG(status.st_mode)) {
      file_ = opened;
    } else {
      // A pipe (restore <(zcat export.gz)) cannot be read a second time.
      file_ = Spooled(path_, [opened](char* chunk, std::size_t size) { return std::fread(chunk, 1, size, opened); },
                      err_);
      // The error flag and errno are taken before fclose, which ends the stream and may change
      // errno.
      const bool unread = std::ferror(opened);
      const int error = errno;
      std::fclose(opened);
      if (file_ && unread) {
        err_ << "tavrolin-cli: cannot read " << path_ << ": " << std::strerror(error) << '\n';
        return;
      }
    }
  }
  if (file_) Check();
}

ExportFile::~ExportFile() {
  if (file_) std::fclose(file_);
}

// A last line without a newline still counts as a line. One that is too long is read to its end
// but stored only up to kLongestLine, so the next call starts on the next line and the numbers
// stay right.
bool ExportFile::ReadLine(bool& tooLong) {
  line_.clear();
  tooLong = false;
  int c = getc_unlocked(file_);
  if (c == EOF) return false;
  ++number_;
  for (; c != EOF && c != '\n'; c = getc_unlocked(file_)) {
    if (line_.size() < kLongestLine) {
      line_ += static_cast<char>(c);
    } else {
      tooLong = true;
    }
  }
  return true;
}

// Counts the problem and lets the caller go on, so one run can name several bad lines.
void ExportFile::Bad(long long number, const std::string& what) {
  err_ << "tavrolin-cli: " << path_ << ':' << number << ": " << what << '\n';
  ++bad_;
}

void ExportFile::Check() {
  // header means that the first line has been dealt with, found good or already reported, so that
  // the test after the loop does not report it twice.
  bool header = false, tooLong = false;
  long long endLine = 0;
  for (ExportLine line; ReadLine(tooLong);) {
    if (tooLong) {
      Bad(number_, "a line longer than " + std::to_string(kLongestLine) + " bytes");
      continue;
    }
    if (std::optional<std::string> problem = ReadExportLine(line_, line)) {
      Bad(number_, *problem);
      if (number_ == 1) header = true;  // the line meant to be the first is named already
      continue;
    }
    // Once the end line is seen, any later line that parses is reported, a second end line
    // included, and endLine keeps the first.
    if (endLine != 0) {
      Bad(number_, "a line after the export's last line (line " + std::to_string(endLine) + ")");
    } else if (line.kind == ExportLine::Kind::Header) {
      if (number_ != 1) Bad(number_, "a second first line");
      header = true;
    } else if (number_ == 1) {
      Bad(number_, "not an export of the catalogue: it does not start with {\"tavrolin_export\":1}");
      header = true;
    }
    if (line.kind == ExportLine::Kind::End && endLine == 0) endLine = number_;
  }
  if (std::ferror(file_)) {
    err_ << "tavrolin-cli: cannot read " << path_ << ": " << std::strerror(errno != 0 ? errno : EIO) << '\n';
    return;
  }
  if (number_ == 0) {
    Bad(1, "an empty file, not an export of the catalogue");
    return;
  }
  if (!header) Bad(1, "not an export of the catalogue");
  if (endLine == 0) {
    Bad(number_ + 1, "the export ends without its last line {\"tavrolin_export_end\":true}: it was cut short");
  }
  struct stat status {};
  if (fstat(fileno(file_), &status) != 0) {
    err_ << "tavrolin-cli: cannot read " << path_ << ": " << std::strerror(errno) << '\n';
    return;
  }
  // Size and time are kept for Next to compare before it reads its first line.
  size_ = status.st_size;
  mtime_ = status.st_mtim;
  std::rewind(file_);
  // Zero also tells Next that its pass has not begun.
  number_ = 0;
  sound_ = bad_ == 0;
}

// Returns false so that Next can return it directly; failed_ makes later calls stop at once.
bool ExportFile::Changed() {
  failed_ = true;
  err_ << "tavrolin-cli: " << path_ << " changed while it was restored; the entries read before line " << number_
       << " are restored\n";
  return false;
}

bool ExportFile::Next(ExportLine& line) {
  if (!sound_ || failed_ || ended_) return false;
  if (number_ == 0) {
    struct stat status {};
    if (fstat(fileno(file_), &status) != 0 || status.st_size != size_ || status.st_mtim.tv_sec != mtime_.tv_sec ||
        status.st_mtim.tv_nsec != mtime_.tv_nsec) {
      return Changed();
    }
  }
  for (bool tooLong = false; ReadLine(tooLong);) {
    // Check accepted every line, so one that is too long or has a problem now means different
    // contents.
    if (tooLong || ReadExportLine(line_, line)) return Changed();
    if (line.kind == ExportLine::Kind::Entry) return true;
    if (line.kind == ExportLine::Kind::End) {
      // Without ended_, a further call would meet the end of the file and report a change.
      ended_ = true;
      return false;
    }
  }
  return Changed();  // the end line was there when it was checked
}
