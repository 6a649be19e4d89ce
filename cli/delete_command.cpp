#include "app/TAVROLIN.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "store/FCP.h"

ExitCode DeleteNames(const std::vector<std::string>& names, Output& io) {
  bool missing = false;
  bool failed = false;
  for (const std::string& text : names) {
    io.progress.Seen();
    // Unlike the Search dialog's key, a long name is not cut to 8 characters: the cut name would
    // be another file's, and its record would go.
    CatalogueName name = NameOf(text);
    const char* outcome = "not found";
    if (!name.problem) {
      long before = io.log.shown();
      if (Fcpdel(hwnd, name.record.picid) == 0) {
        outcome = "deleted";
      } else if (io.log.shown() != before) {
        outcome = "failed";  // the store has shown why; every name still finds its own record
      }
    }
    missing = missing || outcome[0] == 'n';
    failed = failed || outcome[0] == 'f';
    // Fcpdel has flushed both files when it returns: the line is true now, and is flushed at once
    // so that a tool killed at the next name has said so.
    io.report.Write({Field::Text("outcome", outcome), Field::Text("name", name.shown)});
    io.report.Flush();
    io.progress.Done();
  }
  return failed ? ExitCode::Failure : missing ? ExitCode::Negative : ExitCode::Ok;
}
