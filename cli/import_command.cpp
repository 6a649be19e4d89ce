// The import command: the card's import (card_import.h) written as records, with the tool's
// progress line and its notes on standard error.

#include <span>
#include <string>
#include <string_view>

#include "cli/card_import.h"
#include "cli/commands.h"

namespace {

// Writes each batch's outcome as the command's records, as soon as it is durable.
class ImportRecords : public ImportListener {
 public:
  // Keeps a reference, so io must outlive this object; ImportCard makes one for a single import.
  explicit ImportRecords(Output& io) : io_(io) {}

  void Seen(std::uint64_t bytes) override {
    io_.progress.BytesSeen(bytes);
    io_.progress.Seen();
  }
  // Goes to err, not to the report, so that the records hold outcomes alone.
  void Listed(long leftOnCard) override {
    if (leftOnCard > 0) {
      io_.err << "tavrolin-cli: left " << leftOnCard << " file(s) on the card that are not pictures or videos\n";
    }
  }
  void Done() override { io_.progress.Done(); }
  void BytesDone(std::uint64_t bytes) override { io_.progress.BytesDone(bytes); }

  void Batch(std::span<const ImportedFile> files) override {
    for (const ImportedFile& file : files) {
      // As a string_view the word is compared by its characters.
      const std::string_view word = file.word;
      if (word == "skipped") {
        io_.report.Write({Field::Text("outcome", word), Field::Text("name", file.name),
                          Field::Text("reason", file.reason), Field::Path(file.path)});
      } else if (word == "copy" || word == "similar") {
        io_.report.Write({Field::Text("outcome", word), Field::Text("name", file.name),
                          Field::Text("other", file.other), Field::Path(file.path)});
      } else if (word == "present" || word == "failed") {
        io_.report.Write({Field::Text("outcome", word), Field::Text("name", file.name), Field::Path(file.path)});
      } else {
        // Takes the words not named above: imported, renamed and kept, and import, rename and keep
        // of a dry run. A new word without a destination needs its own branch, or it would be
        // written with a dest field.
        io_.report.Write({Field::Text("outcome", word), Field::Text("name", file.name),
                          Field::Text("dest", file.destPath), Field::Path(file.path)});
      }
    }
    // One flush for the whole batch rather than one for each file.
    io_.report.Flush();
  }

 private:
  Output& io_;
};

}  // namespace

// The records are written through the listener while ImportCardPictures runs; the notes drawn from
// its summary follow once it has returned.
ExitCode ImportCard(const std::string& card, const std::string& dest, const ImportOptions& options, Output& io) {
  ImportRecords records(io);
  const ImportSummary summary = ImportCardPictures(card, dest, options, records, io.err);
  if (summary.namedByClock > 0) {
    io.err << "tavrolin-cli: " << summary.namedByClock
           << " picture(s) had no date taken that could be read: named by the file's modification time\n";
  }
  if (summary.leftoversRemoved > 0) {
    io.err << "tavrolin-cli: removed " << summary.leftoversRemoved
           << " temporary file(s) left in DEST by an import that was stopped\n";
  }
  // A full DEST gets its own note here, and the exit code below counts it as a failure.
  if (summary.full) io.err << "tavrolin-cli: DEST is full: the rest of the card was not imported\n";
  // Failure is tested first and outranks Negative: a card with one skipped file and one unreadable
  // folder exits with Failure, so a script cannot mistake an incomplete reading for a mere skip.
  if (summary.failed || summary.full || summary.walkFailed) return ExitCode::Failure;
  return summary.negative ? ExitCode::Negative : ExitCode::Ok;
}
