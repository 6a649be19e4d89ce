// FINDDLGPROC, the Search dialog: looks a typed name up, browses the names that follow it 16 at a
// time, and shows what is stored for a listed name. A name of 8.3 goes by the key rule; a full name
// is looked for whole (shell/typedname.h).

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs.h"
#include "app/matchlist.h"
#include "cli/keep_thumbnails.h"
#include "platform/kernel/lstr.h"
#include "platform/kernel/msgbox.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/winhelp.h"
#include "resources/ui/findbox.h"
#include "shell/TAVROLIN.h"
#include "store/full_catalogue.h"

namespace {

// The width of the buffer a row is read into.
constexpr int kRowBuffer = 80;

// The lines that a fingerprint adds to Info: the size and the content hash.
std::string FingerprintLines(const std::optional<names::Fingerprint>& fingerprint) {
  if (!fingerprint) return "";
  return "\n Size " + std::to_string(fingerprint->size) + " bytes\n Hash " + fingerprint->hash.Hex();
}

// The lines that a picture adds to Info: its fingerprint's, and when it was taken, when the
// picture says so.
std::string PictureLines(const fullcat::Entry& picture) {
  std::string lines = FingerprintLines(picture.fingerprint);
  const std::string& taken = picture.picture.taken;
  if (!taken.empty()) lines += "\n Taken " + (taken.size() > 10 ? taken.substr(0, 10) + " " + taken.substr(11) : taken);
  return lines;
}

// What Info adds for the further pictures of an entry's name: each by its file name, with its date
// and its own lines, after the first picture's.
std::string FurtherPictures(const fullcat::Entry& entry) {
  std::string text;
  for (const fullcat::Entry& picture : fullcat::Pictures(hwnd, entry)) {
    if (!picture.further) continue;
    text += "\n\nAlso " + picture.name + "\n Date " + picture.date + PictureLines(picture);
  }
  return text;
}

// The box of Info, with the thumbnail kept of the entry's picture in place of its icon when there
// is one, so that the picture can be seen once its card is gone.
void ShowInfoText(const std::string& text, const std::optional<names::Fingerprint>& content = std::nullopt) {
  std::vector<std::uint8_t> thumbnail;
  if (content) thumbnail = KeptThumbnail(Homedir, *content);
  MessageBoxWithPicture(hwnd, text.c_str(), szAppName, MB_OK | MB_ICONINFORMATION, std::move(thumbnail));
}

// Info of an 8.3 name: its stored extension and date as they always were, and the fingerprint
// when the file was added with one. Every row came from the store and nothing else changes the
// catalogue while the dialog is open, so a miss means the record could not be read (the store has
// said so); there is no record to describe, and the result box tells that the name was not found.
void ShowEightThreeInfo(HWND hDlg, const char* szRow) {
  const std::optional<fullcat::Entry> entry =
      fullcat::LookUpName(hwnd, szRow, fullcat::Asked::Key, fullcat::Match::Whole).entry;
  if (!entry) {
    ShowResult(hDlg, kNotFoundColour, kNotFoundText);
    return;
  }
  // The fields as stored, each within its own bytes.
  ShowInfoText("Name " + entry->base + " ." + entry->extension + "\n Date " + entry->date + PictureLines(*entry) +
                   FurtherPictures(*entry),
               entry->fingerprint);
}

// Info of a full name: the name whole, its extension, date, and the fingerprint when known.
void ShowFullInfo(HWND hDlg, const std::string& name) {
  const std::optional<fullcat::Entry> entry =
      fullcat::LookUpName(hwnd, name, fullcat::Asked::Name, fullcat::Match::Whole).entry;
  if (!entry) {
    ShowResult(hDlg, kNotFoundColour, kNotFoundText);
    return;
  }
  ShowInfoText("Name " + entry->name + "\n Extension " + entry->extension + "\n Date " + entry->date +
                   PictureLines(*entry) + FurtherPictures(*entry),
               entry->fingerprint);
}

// The thumbnail kept of the picture of a row of the match list, or none.
std::vector<std::uint8_t> RowThumbnail(HWND hList, int row) {
  if (!fullcat::IsOpen()) return {};
  std::string name = RowFullName(hList, row);
  if (name.empty()) name = ListBoxRowText(hList, row);
  const std::optional<fullcat::Entry> entry = name.empty() ? std::nullopt : fullcat::Find(hwnd, name);
  if (!entry || !entry->fingerprint) return {};
  return KeptThumbnail(Homedir, *entry->fingerprint);
}

// Info, or a double-click on a row: what is stored for the selected name.
void ShowInfo(HWND hDlg, HWND hSender) {
  const HWND hList = GetDlgItem(hDlg, kMatchListId);
  const int row = static_cast<int>(SendMessage(hList, LB_GETCURSEL, 0, 0));
  if (row == LB_ERR) return;

  const std::string fullName = RowFullName(hList, row);
  if (fullName.empty()) {
    char szRow[kRowBuffer];
    ListBoxGetTextN(hList, row, szRow, sizeof szRow);
    ShowEightThreeInfo(hDlg, szRow);
  } else {
    ShowFullInfo(hDlg, fullName);
  }

  SendMessage(hList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetFocus(hSender);
}

// Search: green "was found" or red "not found", and the list from what was looked for.
void Search(HWND hDlg) {
  // With EmptyText::Blank there is always a lookup.
  std::optional<TypedLookup> lookup = ReadLookup(hDlg, EmptyText::Blank);
  if (!lookup) return;

  // A full name is looked for whole, never cut: all of it is selected, however long. A key selects
  // its 10 characters, as ever.
  SendDlgItemMessage(hDlg, kNameEditId, EM_SETSEL, 0, lookup->whole ? MAKELONG(0, 0xFFFF) : MAKELONG(10, 0));
  const fullcat::Found found = FindLookup(hwnd, *lookup);
  ShowResult(hDlg, found.entry ? kFoundColour : kNotFoundColour, found.entry ? kFoundText : kNotFoundText);

  // After a find of a key the list starts from the stored record's name: the key itself, except
  // for an entry "BADREC", whose record bears the name that made it bad.
  if (found.entry && !lookup->whole) {
    char stored[sizeof(recform::picid)];
    lstrcpyn(stored, found.entry->base.c_str());
    lookup->name = stored;
  }
  ListFill(hDlg, *lookup, EmptyList::BeforeBlock);
}

}  // namespace

BOOL FINDDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowText(hDlg, "Search For a Match");
      // A listed name shows the thumbnail kept of its picture when the pointer rests on it.
      SetListRowPictures(GetDlgItem(hDlg, kMatchListId), [hList = GetDlgItem(hDlg, kMatchListId)](int row) {
        return RowThumbnail(hList, row);
      });
      // Emptying the edit is a change of its text: EditFill lists the catalogue's first names.
      SetDlgItemText(hDlg, kNameEditId, "");
      return TRUE;

    case WM_SETFOCUS:
      // lParam names no window here, so the focus stays; the default handling that follows gives
      // it back to the control that last held it.
      SetFocus(LOWORD(lParam));
      return FALSE;

    case WM_COMMAND: {
      const int id = static_cast<int>(wParam);
      const WORD notification = HIWORD(lParam);
      if ((id == kMatchListId && notification == LBN_DBLCLK) || id == kInfoButtonId) {
        ShowInfo(hDlg, LOWORD(lParam));
      } else if (id == kNameEditId) {
        if (notification == EN_CHANGE) EditFill(hDlg);
      } else if (id == kMoreButtonId) {
        ListMore(hDlg);
      } else if (id == kActionButtonId) {
        Search(hDlg);
      } else if (id == kExitButtonId) {
        WinHelp(hwnd, hlp_filename, HELP_QUIT, 0);
        EndDialog(hDlg, 0);
      } else if (id == kHelpButtonId) {
        WinHelp(hwnd, hlp_filename, HELP_KEY, reinterpret_cast<std::uintptr_t>("SEARCH"));
      }
      return FALSE;
    }

    default:
      return FALSE;
  }
}
