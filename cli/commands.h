#pragma once
// The commands of tavrolin-cli. Each works on the open store (catalogue.h), prints one line for
// each name on out, its fields separated by tabs, and returns the command's exit code. The
// store's own messages go through the MessageLog; a command shows nothing more for them.

#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "cli/exit_codes.h"
#include "cli/message_log.h"

struct Output {
  std::ostream& out;       // the results
  std::ostream& err;       // notes of the tool's own
  const MessageLog& log;   // tells whether the store reported a failure
};

// Adds one record for each file, in batches of at most batchRecords records: "added NAME",
// "duplicate NAME", "skipped NAME REASON" or "failed NAME", in the order of files. The lines of a
// batch are printed, and out flushed, once the batch has ended, so that every "added" line that
// was printed stands for a record on disk, even if the tool is killed a moment later. date is
// "MM/DD/YY" (checked by the caller), or nothing for today. Failure when an add failed, else Ok.
inline constexpr int kAddBatch = 10000;
ExitCode AddFiles(std::span<const std::string> files, const std::optional<std::string>& date, Output& io,
                  int batchRecords = kAddBatch);

// "present NAME", "absent NAME" or "failed NAME" for each file. Ok when every one is present;
// Failure when the store reported a failure; else Negative.
ExitCode CheckFiles(std::span<const std::string> files, Output& io);

// "NAME EXT DATE" of the record found by the Search dialog's key rule; Negative when absent,
// Failure when the store reported a failure.
ExitCode ShowInfo(const std::string& name, Output& io);

// The names from the first that sorts at or after from (the Search dialog's key; from the first
// name without it), one a line, at most count of them. pageSize is how many names one call of
// the store lists; names equal across a page's end are neither lost nor repeated.
inline constexpr int kListPage = 4096;
ExitCode ListNames(const std::optional<std::string>& from, std::optional<long long> count, Output& io,
                   int pageSize = kListPage);

// "deleted NAME", "not found NAME" or "failed NAME" for each name. Ok when every one was deleted;
// Failure when the store reported a failure; else Negative.
ExitCode DeleteNames(std::span<const std::string> names, Output& io);

// Rewrites the data file in sorted order: "resequenced COUNT". Failure when the store reported one.
ExitCode Resequence(Output& io);

// The number of entries.
ExitCode ShowCount(Output& io);
