#include <cstdint>
#include <vector>

#include "app/TAVROLIN.h"
#include "app/fcprec.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "platform/kernel/lstr.h"
#include "store/FCP.h"

namespace {

// One file of the command and what became of it.
struct Outcome {
  std::string path;
  CatalogueName name;
  const char* word = nullptr;  // added, duplicate, skipped or failed
};

// Hands the store one batch, of which records are catalogue names, with more counting down over
// the records so that the last one ends the batch. The store makes a batch durable only at its
// end and undoes it as a whole when it cannot: the count then goes back to what it was, and every
// add of the batch failed, whatever Fcpadd said at the time.
void AddBatch(std::vector<Outcome>& batch, int records, const std::optional<std::string>& date, Output& io) {
  int more = records;
  std::int32_t added = 0;
  for (Outcome& file : batch) {
    if (file.name.problem) {
      file.word = "skipped";
      io.progress.Done();
      continue;
    }
    // The date is taken anew for every record, as the dialog takes it.
    recform fcprec = file.name.record;
    StampRecord(fcprec);
    if (date) lstrcpyn(fcprec.date, date->c_str());
    --more;
    switch (Fcpadd(hwnd, &fcprec, more)) {
      case 0:
        file.word = "added";
        ++added;
        break;
      case 1: file.word = "duplicate"; break;
      default: file.word = "failed"; break;  // the store has shown why
    }
    io.progress.Done();
  }
  if (records > 0 && FcpBatchAdded() != added) {
    for (Outcome& file : batch) {
      if (file.word[0] == 'a') file.word = "failed";
    }
  }
}

}  // namespace

ExitCode AddFiles(FileList& files, const std::optional<std::string>& date, Output& io, int batchRecords) {
  // An "added" promises that the record is on disk, which is so only once its batch has ended;
  // so each batch's records are written when it has ended, and a long list goes in batches that
  // show progress. A batch holds batchRecords records; skipped names ride along in order, and
  // those that follow its last record join it, so that the batch needs no record after them.
  if (batchRecords < 1) batchRecords = 1;
  bool failed = false, skipped = false;
  std::optional<Outcome> held;  // the first file of the next batch, read to see that it is one
  for (;;) {
    std::vector<Outcome> batch;
    int records = 0;
    for (;;) {
      Outcome file;
      if (held) {
        file = std::move(*held);
        held.reset();
      } else {
        if (!files.Next(file.path)) break;
        io.progress.Seen();
        file.name = NameOfFile(file.path);
      }
      if (records == batchRecords && !file.name.problem) {
        held = std::move(file);
        break;
      }
      if (!file.name.problem) ++records;
      batch.push_back(std::move(file));
    }
    if (batch.empty()) break;

    AddBatch(batch, records, date, io);
    for (const Outcome& file : batch) {
      if (file.name.problem) {
        io.report.Write({Field::Text("outcome", file.word), Field::Text("name", file.name.shown),
                         Field::Text("reason", file.name.problem), Field::Path(file.path)});
      } else {
        io.report.Write({Field::Text("outcome", file.word), Field::Text("name", file.name.shown),
                         Field::Path(file.path)});
      }
      failed = failed || file.word[0] == 'f';
      skipped = skipped || file.word[0] == 's';
    }
    io.report.Flush();
  }
  if (failed || files.failed()) return ExitCode::Failure;
  return skipped ? ExitCode::Negative : ExitCode::Ok;
}
