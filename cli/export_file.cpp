#include "cli/export_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "cli/escaping.h"

ExportFile::ExportFile(const std::string& path, std::istream& in, std::ostream& err)
    : path_(path == "-" ? "standard input" : Escaped(path)), err_(err) {
  if (path == "-") {
    file_ = std::tmpfile();
    if (!file_) {
      err_ << "tavrolin-cli: cannot keep standard input in a temporary file: " << std::strerror(errno) << '\n';
      return;
    }
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
      if (std::fwrite(chunk, 1, static_cast<std::size_t>(in.gcount()), file_) != static_cast<std::size_t>(in.gcount())) {
        err_ << "tavrolin-cli: cannot keep standard input in a temporary file: " << std::strerror(errno) << '\n';
        return;
      }
    }
    if (in.bad() || std::fflush(file_) != 0) {
      err_ << "tavrolin-cli: cannot read standard input\n";
      return;
    }
    std::rewind(file_);
  } else {
    file_ = std::fopen(path.c_str(), "rbe");
    if (!file_) {
      err_ << "tavrolin-cli: cannot read " << path_ << ": " << std::strerror(errno) << '\n';
      return;
    }
  }
  Check();
}

ExportFile::~ExportFile() {
  if (file_) std::fclose(file_);
}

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

void ExportFile::Bad(long long number, const std::string& what) {
  err_ << "tavrolin-cli: " << path_ << ':' << number << ": " << what << '\n';
  ++bad_;
}

void ExportFile::Check() {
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
  size_ = status.st_size;
  mtime_ = status.st_mtim;
  std::rewind(file_);
  number_ = 0;
  sound_ = bad_ == 0;
}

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
    if (tooLong || ReadExportLine(line_, line)) return Changed();
    if (line.kind == ExportLine::Kind::Entry) return true;
    if (line.kind == ExportLine::Kind::End) {
      ended_ = true;
      return false;
    }
  }
  return Changed();  // the end line was there when it was checked
}
