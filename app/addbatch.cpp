#include "app/addbatch.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/hashprogress.h"
#include "cli/keep_thumbnails.h"
#include "names/fingerprint.h"
#include "pictures/picture_module.h"
#include "platform/kernel/msgbox.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "resources/ui/selectbox.h"
#include "shell/TAVROLIN.h"
#include "shell/addcontent.h"
#include "shell/fcprec.h"
#include "shell/upcase.h"
#include "store/FCP.h"
#include "store/full_catalogue.h"
#include "store/thumbnails.h"

namespace {

// The names of files that were not taken are listed up to this many in one box.
constexpr std::size_t kNotTakenListed = 10;

// Appends up to kNotTakenListed of names to text, one a line, and how many more there are.
void ListNames(std::string& text, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size() && i < kNotTakenListed; ++i) text += "\n" + names[i];
  if (names.size() > kNotTakenListed) {
    text += "\n... and " + std::to_string(names.size() - kNotTakenListed) + " more.";
  }
}


// A catalogue name is never a file's name cut short: it would be another file's name, a false
// duplicate. With only the 8.3 catalogue open such names are named to the user instead.
std::string TooLongText(const std::vector<std::string>& names) {
  std::string text = names.size() == 1 ? "This file was not added" : "These files were not added";
  text += ": a catalogue name has 1 to 8 characters before the first dot.";
  ListNames(text, names);
  return text;
}

}  // namespace

void ReportBatch(const BatchNotes& notes) {
  std::vector<std::string> parts;
  if (!notes.tooLong.empty()) parts.push_back(TooLongText(notes.tooLong));
  if (!notes.invalid.empty()) {
    std::string text = notes.invalid.size() == 1 ? "This file was not added" : "These files were not added";
    text += ": no catalogue can hold such a name.";
    ListNames(text, notes.invalid);
    parts.push_back(text);
  }
  if (!notes.copies.empty()) {
    std::string text = notes.copies.size() == 1
                           ? "This file was added, but the catalogue held the same content already, under "
                             "another name:"
                           : "These files were added, but the catalogue held the same content already, under "
                             "other names:";
    ListNames(text, notes.copies);
    parts.push_back(text);
  }
  if (!notes.lookalikes.empty()) {
    std::string text = notes.lookalikes.size() == 1
                           ? "This picture was not added: the catalogue holds one that looks the same. It stays "
                             "selected, as a duplicate does:"
                           : "These pictures were not added: the catalogue holds pictures that look the same. They "
                             "stay selected, as duplicates do:";
    ListNames(text, notes.lookalikes);
    parts.push_back(text);
  }
  if (!notes.unreadable.empty()) {
    std::string text = notes.unreadable.size() == 1
                           ? "This file was not added: it could not be read. It stays selected."
                           : "These files were not added: they could not be read. They stay selected.";
    ListNames(text, notes.unreadable);
    parts.push_back(text);
  }
  const std::optional<std::string> problem = pictures::module::LoadProblem();
  if (problem && !notes.unreadable.empty()) {  // the pictures among them, and why
    parts.push_back("Pictures could not be read (" + *problem + "). Installing the program again mends it.");
  }
  if (notes.notRead > 0) {
    parts.push_back("Reading was cancelled: " + std::to_string(notes.notRead) +
                    (notes.notRead == 1 ? " file was" : " files were") +
                    " not read and not added. The files read before stay catalogued.");
  }
  if (!notes.thumbnailProblem.empty()) {
    parts.push_back("No thumbnails were kept of the pictures added (compthmb.db: " + notes.thumbnailProblem +
                    "). They are catalogued all the same.");
  }
  if (parts.empty()) return;
  std::string text = parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i) text += "\n\n" + parts[i];
  MessageBox(hwnd, text.c_str(), szAppName, MB_OK | MB_ICONINFORMATION);
}

void AddToEightThreeCatalogue(HWND hFiles, LocalTable<int>& Idxtab, int selected, LocalTable<int>& Dxtab,
                              int& Adds, int& Dupes, BatchNotes& notes) {
  // The files whose names fit a catalogue name stay in the table, in their order. Knowing the
  // count first keeps `more` right to the last add, so the store always ends its batch.
  int taken = 0;
  for (int i = 0; i < selected; ++i) {
    const std::string name = ListBoxRowText(hFiles, Idxtab[static_cast<std::size_t>(i)]);
    std::string upper = name;
    recform probe{};
    if (FileNameToRecord(UpperCase(upper.data()), probe)) {
      Idxtab[static_cast<std::size_t>(taken++)] = Idxtab[static_cast<std::size_t>(i)];
    } else {
      notes.tooLong.push_back(name);  // as the list shows it
    }
  }

  for (int i = 0; i < taken; ++i) {
    const int index = Idxtab[static_cast<std::size_t>(i)];
    std::string name = ListBoxRowText(hFiles, index);
    recform fcprec{};
    FileNameToRecord(UpperCase(name.data()), fcprec);
    StampRecord(fcprec);
    const int more = taken - 1 - i;
    switch (Fcpadd(hwnd, &fcprec, more)) {
      case 0:
        ++Adds;
        break;
      case 1:
        Dxtab[static_cast<std::size_t>(Dupes++)] = index;
        break;
      default:
        // The store has shown its message; the file is neither added nor a duplicate.
        break;
    }
  }
  // The store undoes a batch as a whole when its end cannot be made durable (after its message):
  // what was added is what the batch made durable, not what each add answered along the way (nor
  // what the count grew by: another program may have added before the batch began).
  if (taken > 0) Adds = static_cast<int>(FcpBatchAdded());
}

std::string TodayDate() {
  recform rec{};
  StampRecord(rec);
  return std::string(rec.date, strnlen(rec.date, sizeof rec.date));
}

void AddToWholeCatalogue(HWND hDlg, const std::string& folder, LocalTable<int>& Idxtab, int selected,
                         LocalTable<int>& Dxtab, int& Adds, int& Dupes, BatchNotes& notes) {
  const HWND hFiles = GetDlgItem(hDlg, kFileListId);
  std::vector<int> rows;
  std::vector<std::string> fileNames, paths;
  for (int i = 0; i < selected; ++i) {
    const int index = Idxtab[static_cast<std::size_t>(i)];
    // The row's target is the name on disk; its text is what the list shows.
    std::string name = ListBoxRowTarget(hFiles, index);
    if (name.empty()) name = ListBoxRowText(hFiles, index);
    rows.push_back(index);
    paths.push_back(folder + name);
    fileNames.push_back(std::move(name));
  }

  const HashOutcome hashed = FingerprintWithProgress(hDlg, paths);
  const std::string date = TodayDate();
  std::vector<fullcat::NewEntry> entries;
  std::vector<std::optional<fullcat::LookalikeQuery>> lookalikes;  // of each entry
  std::vector<std::size_t> entryFile;  // the file of each entry
  for (std::size_t f = 0; f < fileNames.size(); ++f) {
    const names::FingerprintResult& result = hashed.results[f];
    if (result.status == names::FingerprintStatus::Cancelled) {
      ++notes.notRead;
      continue;
    }
    const FileContent content =
        hashed.pictures[f] ? SettledPicture(*hashed.pictures[f], paths[f]) : SettledContent(result, paths[f]);
    if (!AddTakes(content)) {
      notes.unreadable.push_back(fileNames[f] + ": " + UnreadableReason(content));
      notes.unreadableRows.push_back(rows[f]);
      continue;
    }
    fullcat::NewEntry entry{fileNames[f], date, content.fingerprint, content.picture};
    entries.push_back(std::move(entry));
    lookalikes.push_back(content.lookalike);
    entryFile.push_back(f);
  }
  if (entries.empty()) return;

  // A renamed copy, which the user may not want twice, is added and named in the notes; a picture
  // that looks like a catalogued one is not added: it stays selected as a duplicate does, and the
  // box after the add names it with the picture it looks like (shell/addcontent.h).
  const std::vector<AddAnswer> answers =
      AddToCatalogue(hwnd, entries, lookalikes, {}, AddOptions{LookalikeRule::LeaveOut});
  std::vector<thumbs::Thumbnail> thumbnails;
  for (std::size_t e = 0; e < answers.size() && e < entryFile.size(); ++e) {
    const std::size_t f = entryFile[e];
    const AddVerdict verdict = answers[e].verdict;
    const bool added = verdict == AddVerdict::Added || verdict == AddVerdict::AddedPicture ||
                       verdict == AddVerdict::Copy || verdict == AddVerdict::Similar;
    if (added && entries[e].fingerprint && hashed.pictures[f] && !hashed.pictures[f]->picture.thumbnail_jpeg.empty()) {
      thumbnails.push_back({*entries[e].fingerprint, hashed.pictures[f]->picture.thumbnail_jpeg});
    }
    switch (verdict) {
      case AddVerdict::Copy:
        notes.copies.push_back(fileNames[f] + ", as " + answers[e].other);
        [[fallthrough]];
      case AddVerdict::Added:
      case AddVerdict::AddedPicture:  // another picture of a catalogued name, beside it
      case AddVerdict::Similar:       // one that came with the batch: it looked like nothing before
        ++Adds;
        break;
      case AddVerdict::LeftOut:
        notes.lookalikes.push_back(fileNames[f] + ", like " + answers[e].other);
        [[fallthrough]];
      case AddVerdict::Duplicate:
        Dxtab[static_cast<std::size_t>(Dupes++)] = rows[f];
        break;
      case AddVerdict::Invalid:
        notes.invalid.push_back(fileNames[f]);
        break;
      case AddVerdict::Failed:
        // The store has shown its message; the file is neither added nor a duplicate.
        break;
    }
  }
  // The entries are durable; a thumbnail that cannot be kept costs only the thumbnail, and says so
  // in the box after the add.
  std::string problem;
  if (KeepDecodedThumbnails(Homedir, thumbnails, &problem) < 0) notes.thumbnailProblem = problem;
}

