#pragma once
// The commands of tavrolin-cli. Each works on the open store (catalogue.h), writes one record for
// each file or name through the Report (report.h), and returns the command's exit code. The
// store's own messages go through the MessageLog; a command shows nothing more for them, and
// learns of the store's failures from the statuses its calls return (store_status.h), which it
// shows through StoreFailures (store_failures.h) or ShowStatus.
//
// A record of a file starts with what became of it and the catalogue name, and ends with the path
// as it was given or found ("absent NAME PATH"); fields that some outcomes carry (the reason of
// "skipped") come between them, so that the path is always last.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "cli/exit_codes.h"
#include "cli/export_file.h"
#include "cli/file_list.h"
#include "cli/card_import.h"
#include "cli/import_plan.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "store/store_status.h"
#include "store/full_catalogue.h"

struct Output {
  Report& report;          // the results
  std::ostream& err;       // notes of the tool's own
  Progress& progress;      // files seen and done, on a terminal
};

// Adds one picture for each file, in batches of at most batchRecords names, each file that exists
// with its fingerprint and picture keys (file_contents.h), and tells what it found as check does:
// "added NAME PATH" (a picture new to the catalogue), "changed NAME PATH" (a new picture of a
// catalogued name, added beside its others), "copy NAME OTHER PATH" (added; the same picture is
// catalogued as OTHER, or came earlier in the same batch), "similar NAME OTHER PATH" (added; a
// catalogued picture, or one earlier in the batch under another name, looks the same),
// "duplicate NAME PATH" (this picture is catalogued under this name, or there is no
// content to tell; nothing changes), "skipped NAME REASON PATH" or "failed NAME PATH", in the
// order of files; JSON objects carry "taken" too.
// The records of a batch are written, and flushed, once the batch has ended, so that every "added"
// that was written stands for an entry on disk, even if the tool is killed a moment later. date
// is "MM/DD/YY" (checked by the caller), or nothing for today. Failure when an add failed or some
// input could not be read; else Negative when a file was skipped; else Ok.
// A batch of full names is one durable commit; at this size its flushes are a few per cent of
// its time, where 10,000 made them most of it, and memory stays bounded (about 0.5 GB).
inline constexpr int kAddBatch = 250000;
ExitCode AddFiles(FileList& files, const std::optional<std::string>& date, Output& io, int batchRecords = kAddBatch);

// The word of a verdict (fullcat::CheckResult), as check and add write it.
const char* VerdictWord(fullcat::CheckResult result);

// For each file: "present NAME PATH" (a picture of the name is this picture, by bytes or image
// data, or there is no content to tell), "absent NAME PATH", "changed NAME PATH" (the name is
// catalogued for other pictures only), "copy NAME OTHER PATH" (the same picture is catalogued as
// OTHER), "similar NAME OTHER PATH" (a catalogued picture, OTHER, looks the same) or "failed NAME
// PATH" (a path that names no file is one: a name alone is asked with namesOnly); with onlyNew,
// only the paths of the files that are new (absent or changed; with withCopies, copies and
// look-alikes too), one a record. JSON objects carry "taken" too, when the picture says when it
// was taken. The files are read in batches of batchFiles. Ok when none is new; Failure when the
// store reported a failure or some input (a folder, standard input, a file's bytes) could not be
// read; else Negative.
struct CheckOptions {
  bool onlyNew = false;
  bool withCopies = false;
  bool namesOnly = false;  // each FILE is a name, never read
};
inline constexpr int kCheckBatch = 1024;
ExitCode CheckFiles(FileList& files, const CheckOptions& options, Output& io, int batchFiles = kCheckBatch);

// "NAME EXT DATE" of each picture of the entry NAME (TypedName, names.h), its first first, and
// "SIZE HASH" after them when it has a fingerprint; Negative when absent, Failure when the store
// reported a failure. With thumbnail, the stored thumbnail of the entry's first picture is written
// to that file too (whole, under a temporary name first); Negative, with a note, when it has none.
ExitCode ShowInfo(const std::string& name, Output& io, const std::optional<std::string>& thumbnail = std::nullopt);

// The names from the first that sorts at or after from (TypedName, names.h; from the first name
// without it), in catalogue order, one a record, at most count of them; with withRecord, each as
// info writes it.
// pageSize is how many names one call of the store lists; names equal across a page's end are
// neither lost nor repeated.
inline constexpr int kListPage = 4096;
ExitCode ListNames(const std::optional<std::string>& from, std::optional<long long> count, bool withRecord,
                   Output& io, int pageSize = kListPage);

// "deleted NAME", "not found NAME" or "failed NAME" for each name (taken whole, never cut), each written and flushed as
// soon as the store has made its delete durable. Ok when every one was deleted; Failure when the
// store reported a failure; else Negative.
// Each picture of a name is a line of its own: the first as "deleted NAME", each further one as
// "deleted FILENAME", the file name it was added by.
// With picture (a file, or the 32 hex digits of a hash), only that picture of each name goes:
// "deleted NAME", "not found NAME", "kept NAME" (the record of an 8.3 name that has further
// pictures, which only the deletion of the whole name removes) or "failed NAME".
ExitCode DeleteNames(const std::vector<std::string>& names, Output& io,
                     const std::optional<std::string>& picture = std::nullopt);

// Rewrites the data file in sorted order: "resequenced COUNT". Failure when the store reported one.
ExitCode Resequence(Output& io);

// The number of entries: "COUNT".
ExitCode ShowCount(Output& io);

// Copies the pictures of the folder card (with its subfolders, as add -r takes them) that are not
// archived in any form (IsArchived, import_plan.h) into dest, named by the template, and catalogues
// each copy under its name in dest once it is verified and durable (import_copy.h). A shot's files
// (import_plan.h) go together: when any of them is not archived, all of them are copied, to one
// folder under one base name. Records, each with the card's path last:
//   "imported NAME DEST_PATH PATH"  copied, verified, catalogued as NAME
//   "renamed NAME DEST_PATH PATH"   the same, under a suffixed name, as DEST held another file
//   "kept NAME DEST_PATH PATH"      DEST held these very bytes under that name already (a run that
//                                    was stopped before it catalogued them): catalogued, not copied
//   "similar NAME OTHER PATH"      a look-alike of a catalogued picture, left on the card
//   "present NAME PATH", "copy NAME OTHER PATH"   archived, left on the card (as check writes them)
// A second picture of a catalogued name is catalogued beside the first.
//   "skipped NAME REASON PATH", "failed NAME PATH" (the store failed; its message was shown)
// With dryRun nothing is created, copied or catalogued, and the first three read "import",
// "rename" and "keep". Failure when the store failed, the card could not be read in full or DEST
// ran out of room; else Negative when a file was skipped; else Ok.
ExitCode ImportCard(const std::string& card, const std::string& dest, const ImportOptions& options, Output& io);

// Writes the whole catalogue as an export (catalogue_json.h), in catalogue order, to out, or with
// file to that file: written under a temporary name in its folder, flushed, and renamed to file
// only once whole, with the record "exported COUNT PATH". The listing goes in pages of pageSize
// entries, each read apart, so an export during which the number of entries moved (another
// program added or deleted) is not ended, and restore refuses it. Failure when the store failed,
// the catalogue moved or the lines could not be written; else Negative when an entry's record is
// damaged so that restore would refuse its line (each is named on io.err); else Ok.
ExitCode ExportCatalogue(const std::optional<std::string>& file, std::ostream& out, Output& io,
                         int pageSize = kListPage);

// Adds the entries of an export that was checked whole (file.sound()), in batches of at most
// batchRecords, each with its own date and fingerprint: "restored NAME" (added now; another
// picture of a catalogued name goes beside its first), "duplicate NAME" (catalogued already, left
// as it is) or "failed NAME" (the store failed; its message was shown), in the order of the file,
// each batch's records written once it is on disk. Failure when an add failed or the file changed
// in the meantime; else Ok.
ExitCode RestoreEntries(ExportFile& file, Output& io, int batchRecords = kAddBatch);
