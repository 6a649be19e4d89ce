#include <cstdint>
#include <vector>

#include "app/TAVROLIN.h"
#include "app/fcprec.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "platform/kernel/lstr.h"
#include "store/FCP.h"

namespace {

// One argument of the command and what became of it.
struct Outcome {
  const CatalogueName* name;
  const char* line;  // the line's first field, with its tab
};

// Hands the store one batch, names[first, end), of which records are catalogue names, with more
// counting down over the records so that the last one ends the batch. The store makes a batch
// durable only at its end and undoes it as a whole when it cannot: the count then goes back to
// what it was, and every add of the batch failed, whatever Fcpadd said at the time.
void AddBatch(const std::vector<CatalogueName>& names, std::size_t first, std::size_t end, int records,
              const std::optional<std::string>& date, std::vector<Outcome>& outcomes) {
  const std::size_t start = outcomes.size();
  int more = records;
  std::int32_t added = 0;
  for (std::size_t i = first; i < end; ++i) {
    const CatalogueName& name = names[i];
    if (name.problem) {
      outcomes.push_back({&name, "skipped\t"});
      continue;
    }
    // The date is taken anew for every record, as the dialog takes it.
    recform fcprec = name.record;
    StampRecord(fcprec);
    if (date) lstrcpyn(fcprec.date, date->c_str());
    --more;
    switch (Fcpadd(hwnd, &fcprec, more)) {
      case 0:
        outcomes.push_back({&name, "added\t"});
        ++added;
        break;
      case 1: outcomes.push_back({&name, "duplicate\t"}); break;
      default: outcomes.push_back({&name, "failed\t"}); break;  // the store has shown why
    }
  }
  if (records > 0 && FcpBatchAdded() != added) {
    for (std::size_t i = start; i < outcomes.size(); ++i) {
      if (outcomes[i].line[0] == 'a') outcomes[i].line = "failed\t";
    }
  }
}

}  // namespace

ExitCode AddFiles(std::span<const std::string> files, const std::optional<std::string>& date, Output& io,
                  int batchRecords) {
  std::vector<CatalogueName> names;
  names.reserve(files.size());
  for (const std::string& file : files) names.push_back(NameOfFile(file));

  // A line "added" promises that the record is on disk, which is so only once its batch has
  // ended; so each batch's lines are printed when it has ended, and a long list goes in batches
  // that show progress. A batch holds batchRecords records; skipped names ride along in order.
  if (batchRecords < 1) batchRecords = 1;
  bool failed = false;
  for (std::size_t first = 0; first < names.size();) {
    std::size_t end = first;
    int records = 0;
    while (end < names.size() && records < batchRecords) {
      if (!names[end].problem) ++records;
      ++end;
    }
    while (end < names.size() && names[end].problem) ++end;

    std::vector<Outcome> outcomes;
    AddBatch(names, first, end, records, date, outcomes);
    for (const Outcome& outcome : outcomes) {
      io.out << outcome.line << Printable(outcome.name->shown);
      if (outcome.line[0] == 's') io.out << '\t' << outcome.name->problem;
      io.out << '\n';
      failed = failed || outcome.line[0] == 'f';
    }
    io.out.flush();
    first = end;
  }
  return failed ? ExitCode::Failure : ExitCode::Ok;
}
