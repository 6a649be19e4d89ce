#include "app/TAVROLIN.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "store/FCP.h"

ExitCode DeleteNames(std::span<const std::string> names, Output& io) {
  bool missing = false;
  bool failed = false;
  for (const std::string& text : names) {
    // Unlike the Search dialog's key, a long name is not cut to 8 characters: the cut name would
    // be another file's, and its record would go.
    CatalogueName name = NameOf(text);
    const char* outcome = "not found\t";
    if (!name.problem) {
      long before = io.log.shown();
      if (Fcpdel(hwnd, name.record.picid) == 0) {
        outcome = "deleted\t";
      } else if (io.log.shown() != before) {
        outcome = "failed\t";  // the store has shown why; every name still finds its own record
      }
    }
    missing = missing || outcome[0] == 'n';
    failed = failed || outcome[0] == 'f';
    // Each line goes out as soon as its delete is on disk, so that a tool killed a moment later
    // has printed every name it deleted.
    io.out << outcome << Printable(name.shown) << '\n' << std::flush;
  }
  return failed ? ExitCode::Failure : missing ? ExitCode::Negative : ExitCode::Ok;
}
