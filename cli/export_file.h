#pragma once
// An export of the catalogue (catalogue_json.h) that restore reads: checked whole before anything
// is added, then read again for its entries, so that a file with any bad line adds nothing and a
// catalogue of millions of names is never held in memory.

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <istream>
#include <ostream>
#include <string>

#include "cli/catalogue_json.h"

class ExportFile {
 public:
  // Opens path, or with "-" copies in to a temporary file (standard input can be read only once),
  // and checks every line: each bad one is named on err as "tavrolin-cli: PATH:LINE: what is
  // wrong", and a file that cannot be read as "tavrolin-cli: cannot read PATH: REASON".
  ExportFile(const std::string& path, std::istream& in, std::ostream& err);
  ~ExportFile();
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  // Whether the file was read to its end and every line of it is sound.
  bool sound() const { return sound_; }
  int badLines() const { return bad_; }

  // The next entry, in the order of the file; false after the last, or when the file no longer
  // reads as it did when it was checked (said on err, and failed() then).
  bool Next(ExportLine& line);
  bool failed() const { return failed_; }

  // The longest line read, in bytes; a longer one is bad.
  static constexpr std::size_t kLongestLine = 1 << 20;

 private:
  // The next line into line_, without its newline; false at the end of the file or on a read
  // error. tooLong when the line ran past kLongestLine (the rest of it is passed over).
  bool ReadLine(bool& tooLong);
  void Check();
  void Bad(long long number, const std::string& what);
  bool Changed();

  std::string path_;
  std::ostream& err_;
  std::FILE* file_ = nullptr;
  std::string line_;
  long long number_ = 0;  // of the line last read
  bool sound_ = false, failed_ = false, ended_ = false;
  int bad_ = 0;
  // The file as it was checked: a second reading must find it so.
  off_t size_ = 0;
  struct timespec mtime_ {};
};
