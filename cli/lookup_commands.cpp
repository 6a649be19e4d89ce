#include "app/TAVROLIN.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "platform/kernel/lstr.h"
#include "store/FCP.h"

ExitCode CheckFiles(std::span<const std::string> files, Output& io) {
  bool missing = false;
  bool failed = false;
  for (const std::string& file : files) {
    CatalogueName name = NameOfFile(file);
    // A name that no record can hold was never catalogued: a cut name would answer for another file.
    const char* outcome = "absent\t";
    if (!name.problem) {
      recform key = name.record;
      long before = io.log.shown();
      if (Fcpget(hwnd, &key) == 0) {
        outcome = "present\t";
      } else if (io.log.shown() != before) {
        outcome = "failed\t";  // the record could not be read; the store has shown why
      }
    }
    missing = missing || outcome[0] == 'a';
    failed = failed || outcome[0] == 'f';
    io.out << outcome << Printable(name.shown) << '\n';
  }
  return failed ? ExitCode::Failure : missing ? ExitCode::Negative : ExitCode::Ok;
}

ExitCode ShowInfo(const std::string& name, Output& io) {
  std::string key = SearchKey(name);
  recform record{};
  lstrcpyn(record.picid, key.c_str());
  long before = io.log.shown();
  if (Fcpget(hwnd, &record) != 0) {
    if (io.log.shown() != before) return ExitCode::Failure;
    io.err << "tavrolin-cli: " << Printable(key) << " is not catalogued\n";
    return ExitCode::Negative;
  }
  // The name printed is the key that matched: a "BADREC" entry's stored name is the bad one.
  io.out << Printable(key) << '\t' << Printable(Field(record.ext, sizeof record.ext)) << '\t'
         << Printable(Field(record.date, sizeof record.date)) << '\n';
  return ExitCode::Ok;
}
