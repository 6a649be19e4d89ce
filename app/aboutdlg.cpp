#include "app/dialogs.h"
#include "platform/user/user.h"

BOOL ABOUTDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;  // the focus goes to "Exit"

    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) {  // "Exit" or Enter; Escape
        EndDialog(hDlg, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}
