// DELDLGPROC, the Delete dialog: removes a typed or picked name and its record from the catalogue,
// at once and without asking, and tells in the result box whether it was there. A name of 8.3 goes
// by the key rule; a full name is deleted whole (shell/typedname.h).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogs.h"
#include "app/matchlist.h"
#include "cli/keep_thumbnails.h"
#include "platform/user/controls.h"
#include "platform/user/cursor.h"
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

// Selects characters 0 to 10 of the edit (start 10, end 0, taken as 0 to 10): all of any 8.3 name,
// so that the next name typed replaces it. A full name is selected whole.
void SelectName(HWND hDlg, bool whole) {
  SendDlgItemMessage(hDlg, kNameEditId, EM_SETSEL, 0, whole ? MAKELONG(0, 0xFFFF) : MAKELONG(10, 0));
}

// A double-click on a row: the row's name goes into the edit, and Enter then deletes it.
void PickFromList(HWND hDlg) {
  const int row = static_cast<int>(SendDlgItemMessage(hDlg, kMatchListId, LB_GETCURSEL, 0, 0));
  if (row == LB_ERR) return;

  const HWND hList = GetDlgItem(hDlg, kMatchListId);
  std::string name = RowFullName(hList, row);
  const bool full = !name.empty();
  if (!full) {
    char szRow[kRowBuffer];
    ListBoxGetTextN(hList, row, szRow, sizeof szRow);
    name = szRow;
  }

  // The name replaces the whole text, however long: were characters of a long text left behind it,
  // Enter would delete another name than the one picked. The replacement is a change of the text,
  // so EditFill lists from the picked name and clears the result box before this goes on.
  SendDlgItemMessage(hDlg, kNameEditId, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
  SendDlgItemMessage(hDlg, kNameEditId, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(name.c_str()));

  SendDlgItemMessage(hDlg, kMatchListId, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SelectName(hDlg, full);
  SetFocus(GetDlgItem(hDlg, kActionButtonId));
}

// Takes the name away: 0 when it was deleted, nonzero otherwise (the store has shown any failure).
int TakeOut(const TypedLookup& lookup) {
  if (!lookup.whole) {
    const int result = Fcpdel(hwnd, lookup.name.c_str());
    // The file's fingerprint goes after its record: the whole catalogue drops one whose record is
    // gone when it meets it, before a later record of the same name could take it for its own.
    if (result == 0 && fullcat::IsOpen()) fullcat::Find(hwnd, lookup.name);
    return result;
  }
  const std::string_view name = lookup.name;
  const std::vector<fullcat::DeleteResult> results = fullcat::Delete(hwnd, std::span<const std::string_view>(&name, 1));
  if (results.empty() || results.front() == fullcat::DeleteResult::NotCatalogued) return 1;
  return results.front() == fullcat::DeleteResult::Deleted ? 0 : 2;
}

// TakeOut, and once the name is gone, the thumbnails of its pictures that no other name shows. A
// thumbnail that cannot be removed costs its few KB and is never shown, so it is not told.
int DeleteEntry(const TypedLookup& lookup) {
  const std::vector<DeletedPicture> pictures = fullcat::IsOpen() ? PicturesOfName(lookup.name) : std::vector<DeletedPicture>{};
  const int result = TakeOut(lookup);
  if (result == 0) DropThumbnails(Homedir, pictures);
  return result;
}

// Delete: the typed name goes, if it is there; an empty edit does nothing at all.
void DeleteName(HWND hDlg) {
  const std::optional<TypedLookup> lookup = ReadLookup(hDlg, EmptyText::Refuse);
  if (!lookup) return;
  SelectName(hDlg, lookup->whole);

  // Deleting moves every record stored behind the name, which takes a while on a large catalogue.
  const HCURSOR hOldCursor = SetCursor(LoadCursor(0, IDC_WAIT));
  if (DeleteEntry(*lookup) == 0) {
    ShowResult(hDlg, kFoundColour, kDeletedText);
  } else {
    ShowResult(hDlg, kNotFoundColour, kNotFoundText);
  }
  SetCursor(hOldCursor);

  // The lookup is unchanged: after a deletion the list begins with the name that followed it.
  if (!ListFill(hDlg, *lookup, EmptyList::BeforeBlock)) return;

  SelectName(hDlg, lookup->whole);
  SetFocus(GetDlgItem(hDlg, kNameEditId));
}

}  // namespace

BOOL DELDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowText(hDlg, "Delete Item from History");
      // Emptying the edit is a change of its text: EditFill lists the catalogue's first names.
      SetDlgItemText(hDlg, kNameEditId, "");
      return TRUE;

    case WM_SETFOCUS:
      // As in the Search dialog: lParam names no window, and the default handling gives the focus
      // back to the control that last held it.
      SetFocus(LOWORD(lParam));
      return FALSE;

    case WM_COMMAND: {
      const int id = static_cast<int>(wParam);
      const WORD notification = HIWORD(lParam);
      if (id == kMatchListId && notification == LBN_DBLCLK) {
        PickFromList(hDlg);
      } else if (id == kNameEditId) {
        if (notification == EN_CHANGE) EditFill(hDlg);
      } else if (id == kActionButtonId) {
        DeleteName(hDlg);
      } else if (id == kExitButtonId) {
        WinHelp(hwnd, hlp_filename, HELP_QUIT, 0);
        EndDialog(hDlg, 0);
      } else if (id == kHelpButtonId) {
        WinHelp(hwnd, hlp_filename, HELP_KEY, reinterpret_cast<std::uintptr_t>("DELETE"));
      }
      return FALSE;
    }

    default:
      return FALSE;
  }
}
