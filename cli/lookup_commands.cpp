#include "app/TAVROLIN.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "platform/kernel/lstr.h"
#include "store/FCP.h"

ExitCode CheckFiles(std::span<const std::string> files, Output& io) {
  bool all = true;
  for (const std::string& file : files) {
    CatalogueName name = NameOfFile(file);
    // A name that no record can hold was never catalogued: a cut name would answer for another file.
    bool present = false;
    if (!name.problem) {
      recform key = name.record;
      present = Fcpget(hwnd, &key) == 0;
    }
    all = all && present;
    io.out << (present ? "present\t" : "absent\t") << Printable(name.shown) << '\n';
  }
  return all ? ExitCode::Ok : ExitCode::Negative;
}

ExitCode ShowInfo(const std::string& name, Output& io) {
  std::string key = SearchKey(name);
  recform record{};
  lstrcpyn(record.picid, key.c_str());
  if (Fcpget(hwnd, &record) != 0) {
    io.err << "tavrolin-cli: " << Printable(key) << " is not catalogued\n";
    return ExitCode::Negative;
  }
  // The name printed is the key that matched: a "BADREC" entry's stored name is the bad one.
  io.out << Printable(key) << '\t' << Printable(Field(record.ext, sizeof record.ext)) << '\t'
         << Printable(Field(record.date, sizeof record.date)) << '\n';
  return ExitCode::Ok;
}
