#include "cli/commands.h"
#include "shell/TAVROLIN.h"
#include "store/catalogue.h"
#include "store/full_catalogue.h"

ExitCode Resequence(Output& io) {
  // The number of entries as count gives it, 8.3 and full names together, though only the 8.3
  // names' data file is rewritten.
  const long long entries = fullcat::Count();
  // The store is closed when the command ends, so no lookup meets the table's old record numbers.
  const StoreAnswer<Resequenced> done = ProgramCatalogue().Resequence();
  ShowStatus(hwnd, done.status);
  if (done.result == Resequenced::Failed) return ExitCode::Failure;
  if (entries < 0) return ExitCode::Failure;  // the full names could not be counted; the store said why
  io.report.Write({Field::Text("outcome", "resequenced"), Field::Number("count", entries)});
  return ExitCode::Ok;
}

ExitCode ShowCount(Output& io) {
  const std::int64_t count = fullcat::Count();
  if (count < 0) return ExitCode::Failure;  // the message is shown
  io.report.Write({Field::Number("count", count)});
  return ExitCode::Ok;
}
