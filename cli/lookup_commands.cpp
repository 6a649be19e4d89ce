#include "app/TAVROLIN.h"
#include "cli/commands.h"
#include "cli/escaping.h"
#include "cli/names.h"
#include "platform/kernel/lstr.h"
#include "store/FCP.h"

ExitCode CheckFiles(FileList& files, bool onlyNew, Output& io) {
  bool missing = false;
  bool failed = false;
  for (std::string path; files.Next(path);) {
    io.progress.Seen();
    CatalogueName name = NameOfFile(path);
    // A name that no record can hold was never catalogued: a cut name would answer for another file.
    const char* outcome = "absent";
    if (!name.problem) {
      recform key = name.record;
      long before = io.log.shown();
      if (Fcpget(hwnd, &key) == 0) {
        outcome = "present";
      } else if (io.log.shown() != before) {
        outcome = "failed";  // the record could not be read; the store has shown why
      }
    }
    missing = missing || outcome[0] == 'a';
    failed = failed || outcome[0] == 'f';
    if (!onlyNew) {
      io.report.Write({Field::Text("outcome", outcome), Field::Text("name", name.shown), Field::Path(path)});
    } else if (outcome[0] == 'a') {
      io.report.Write({Field::Path(path)});
    }
    io.progress.Done();
  }
  if (failed || files.failed()) return ExitCode::Failure;
  return missing ? ExitCode::Negative : ExitCode::Ok;
}

ExitCode ShowInfo(const std::string& name, Output& io) {
  std::string key = SearchKey(name);
  recform record{};
  lstrcpyn(record.picid, key.c_str());
  long before = io.log.shown();
  if (Fcpget(hwnd, &record) != 0) {
    if (io.log.shown() != before) return ExitCode::Failure;
    io.err << "tavrolin-cli: " << Escaped(key) << " is not catalogued\n";
    return ExitCode::Negative;
  }
  // The name written is the key that matched: a "BADREC" entry's stored name is the bad one.
  io.report.Write({Field::Text("name", key), Field::Text("ext", StoredField(record.ext, sizeof record.ext)),
                   Field::Text("date", StoredField(record.date, sizeof record.date))});
  return ExitCode::Ok;
}
