#include "cli/commands.h"
#include "shell/TAVROLIN.h"
#include "store/catalogue.h"
#include "store/full_catalogue.h"

ExitCode Resequence(Output& io) {
  // The number of entries as count gives it, 8.3 and full names together, though only the 8.3
  // names' data file is rewritten.
  const fullcat::Answer<std::int64_t> entries = fullcat::CountEntries();
  ShowStatus(hwnd, entries.status);
  // The store is closed when the command ends, so no lookup meets the table's old record numbers.
  const StoreAnswer<Resequenced> done = ProgramCatalogue().Resequence();
  ShowStatus(hwnd, done.status);
  if (done.result == Resequenced::Failed) return ExitCode::Failure;
  if (entries.status.failed()) return ExitCode::Failure;  // the full names could not be counted
  io.report.Write({Field::Text("outcome", "resequenced"), Field::Number("count", entries.result)});
  return ExitCode::Ok;
}

ExitCode ShowCount(Output& io) {
  const fullcat::Answer<std::int64_t> count = fullcat::CountEntries();
  ShowStatus(hwnd, count.status);
  if (count.status.failed()) return ExitCode::Failure;
  io.report.Write({Field::Number("count", count.result)});
  return ExitCode::Ok;
}
