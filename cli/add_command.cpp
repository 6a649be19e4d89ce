#include <vector>

#include "app/TAVROLIN.h"
#include "app/fcprec.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "platform/kernel/lstr.h"
#include "store/FCP.h"

ExitCode AddFiles(std::span<const std::string> files, const std::optional<std::string>& date, Output& io) {
  std::vector<CatalogueName> names;
  names.reserve(files.size());
  int more = 0;
  for (const std::string& file : files) {
    names.push_back(NameOfFile(file));
    if (!names.back().problem) ++more;
  }

  // more counts down over the records the store is handed, not over the arguments, so the last
  // record handed over always has 0 and the store sorts its table once, at the end.
  bool failed = false;
  for (const CatalogueName& name : names) {
    if (name.problem) {
      io.out << "skipped\t" << Printable(name.shown) << '\t' << name.problem << '\n';
      continue;
    }
    // The date is taken anew for every record, as the dialog takes it.
    recform fcprec = name.record;
    StampRecord(fcprec);
    if (date) lstrcpyn(fcprec.date, date->c_str());
    --more;
    switch (Fcpadd(hwnd, &fcprec, more)) {
      case 0: io.out << "added\t"; break;
      case 1: io.out << "duplicate\t"; break;
      default:  // the store has shown why
        io.out << "failed\t";
        failed = true;
        break;
    }
    io.out << Printable(name.shown) << '\n';
  }
  return failed ? ExitCode::Failure : ExitCode::Ok;
}
