#pragma once
// The import of a card into an archive, without its output: the walk of the card, the verdict on
// each shot, the verified copies into DEST and their cataloguing, told to a listener as it goes.
// tavrolin-cli's import writes what it hears as records; the window's Check Card dialog shows it
// with a progress bar and a Cancel button. No Qt, no command-line parser.
//
// A batch of shots is hashed, judged, copied and then catalogued as one batch of the store; its
// outcome reaches the listener only once its copies are durable in DEST and in the catalogue, so
// that whatever the listener shows as imported is imported, even if the program stops a moment
// later. Cancel is looked at between shots: the shot under way ends as it would, the batch is
// catalogued, and the rest of the card is left as it is.

#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/folder_walk.h"
#include "cli/import_plan.h"

struct ImportOptions {
  std::string pattern = kDefaultTemplate;  // TemplateProblem must be nothing
  bool dryRun = false;
  WalkOptions walk;
  std::vector<std::string> exclude = {};  // --exclude GLOBs (exclusion.h), matched below CARD
  FactsReader facts = ReadPictureFacts;  // the date taken and camera of a picture; may be empty
  int batchFiles = 256;   // copies catalogued as one batch, at most
  std::uint64_t batchBytes = 1'000'000'000;  // and at most these bytes of the card (but one shot)
  // Which pictures of the card are taken at all, by their path; empty takes every one. A shot is
  // judged by the files taken from it.
  std::function<bool(const std::string& path)> takes = {};
};

// One file of the card and what became of it. The words are those of the import command
// (commands.h): "imported", "renamed", "kept" (placed in DEST), "import", "rename", "keep" (a dry
// run's), "present", "copy", "similar" (archived, left on the card), "skipped", "failed".
struct ImportedFile {
  std::string word;
  std::string name;      // NAME: in DEST when placed there, else on the card (as printed)
  std::string reason;    // skipped: why
  std::string other;     // copy, similar: the catalogued name of the same or a look-alike picture
  std::string destPath;  // placed: its path in DEST
  std::string path;      // on the card
  bool placed() const { return !destPath.empty() && word != "skipped" && word != "failed"; }
};

// What an import tells the one who runs it. Every call comes on the thread that runs the import.
class ImportListener {
 public:
  virtual ~ImportListener() = default;
  // A picture of the card was found, of bytes (0 when its size could not be read).
  virtual void Seen(std::uint64_t bytes) { (void)bytes; }
  // The card is listed: leftOnCard of its files are no pictures or videos and stay where they are.
  virtual void Listed(long leftOnCard) { (void)leftOnCard; }
  // A picture is dealt with (copied, left, or skipped); bytes of the card were read or passed.
  virtual void Done() {}
  virtual void BytesDone(std::uint64_t bytes) { (void)bytes; }
  // The outcome of a batch, in the order of the card, once it is durable.
  virtual void Batch(std::span<const ImportedFile> files) = 0;
  // Whether to stop before the next shot.
  virtual bool Cancelled() { return false; }
};

struct ImportSummary {
  long leftOnCard = 0;        // files of the card that are not pictures or videos
  long namedByClock = 0;      // pictures without a readable date taken
  long leftoversRemoved = 0;  // temporary files of a stopped import removed from DEST
  bool full = false;          // DEST ran out of room: the rest of the card was not imported
  bool failed = false;        // the store failed, or a file's outcome is "failed"
  bool negative = false;      // a file was skipped
  bool walkFailed = false;    // a folder of the card could not be read
  bool cancelled = false;     // the listener stopped it before the end
};

// Imports the card into dest as described above; the walk's problems are written to notes as they
// are met. The store must be open for writing (unless options.dryRun).
ImportSummary ImportCardPictures(const std::string& card, const std::string& dest, const ImportOptions& options,
                                 ImportListener& listener, std::ostream& notes);
