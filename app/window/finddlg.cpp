// FINDDLGPROC, the Search dialog: looks a typed name up, browses the names that follow it 16 at a
// time, and shows the extension and date stored for a listed name.

#include <cstdio>

#include "app/TAVROLIN.h"
#include "app/window/dialogs.h"
#include "app/window/matchlist.h"
#include "platform/kernel/lstr.h"
#include "platform/kernel/msgbox.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/winhelp.h"
#include "resources/ui/findbox.h"

namespace {

constexpr UINT kNoLocalMemory = 34;  // "INF034 error on local memory allocate"

// The width of the buffer a row is read into.
constexpr int kRowBuffer = 80;

// Info, or a double-click on a row: the stored extension and date of the selected name.
void ShowInfo(HWND hDlg, HWND hSender) {
  const int row = static_cast<int>(SendDlgItemMessage(hDlg, kMatchListId, LB_GETCURSEL, 0, 0));
  if (row == LB_ERR) return;

  char szRow[kRowBuffer];
  ListBoxGetTextN(GetDlgItem(hDlg, kMatchListId), row, szRow, sizeof szRow);
  recform key{};
  lstrcpyn(key.picid, szRow);

  if (Fcpget(hwnd, &key) == 0) {
    // The fields come from the data file as they are stored; none of them is trusted to end within
    // its own bytes.
    char szInfo[kRowBuffer];
    std::snprintf(szInfo, sizeof szInfo, "Name %.*s .%.*s\n Date %.*s", static_cast<int>(sizeof key.picid),
                  key.picid, static_cast<int>(sizeof key.ext), key.ext, static_cast<int>(sizeof key.date),
                  key.date);
    MessageBox(hwnd, szInfo, szAppName, MB_OK | MB_ICONINFORMATION);
  } else {
    // Every row came from the store and nothing else changes the catalogue while the dialog is
    // open, so a miss means the record could not be read (the store has said so). There is no
    // record to describe; the result box tells that the name was not found.
    ShowResult(hDlg, kNotFoundColour, kNotFoundText);
  }

  SendDlgItemMessage(hDlg, kMatchListId, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetFocus(hSender);
}

// More: up to 15 names after the last row. The store lists from the last row itself, which is
// skipped.
void ShowMore(HWND hDlg) {
  const HWND hList = GetDlgItem(hDlg, kMatchListId);
  const int count = static_cast<int>(SendMessage(hList, LB_GETCOUNT, 0, 0));
  if (count <= 0) return;

  char szRow[kRowBuffer];
  ListBoxGetTextN(hList, count - 1, szRow, sizeof szRow);
  recform key{};
  lstrcpyn(key.picid, szRow);

  MatchBlock block;
  if (!block) {
    ErrMsg(hwnd, kNoLocalMemory);
    return;
  }
  const auto matches = block.matches();
  const int n = Fcplist(hwnd, key.picid, matches.data(), kMatchCount);
  for (int i = 1; i < n; ++i) {
    SendMessage(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(matches[i].picid));
  }
}

// Search: green "was found" or red "not found", and the list from the key as the store left it.
void Search(HWND hDlg) {
  recform key{};
  ReadKey(hDlg, EmptyText::Blank, key);
  SendDlgItemMessage(hDlg, kNameEditId, EM_SETSEL, 0, MAKELONG(10, 0));

  if (Fcpget(hwnd, &key) == 0) {
    ShowResult(hDlg, kFoundColour, kFoundText);
  } else {
    ShowResult(hDlg, kNotFoundColour, kNotFoundText);
  }

  // After a find the key holds the stored record: its name is the key itself, except for an entry
  // "BADREC", whose record bears the name that made it bad, and the list starts from that.
  ListFill(hDlg, key, EmptyList::BeforeBlock);
}

}  // namespace

BOOL FINDDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowText(hDlg, "Search For a Match");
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
        ShowMore(hDlg);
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
