#include "app/dialogs.h"
#include "platform/user/user.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "store/full_catalogue.h"

BOOL RESEQDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  HCURSOR hcursave;  // the cursor before the hourglass

  switch (message) {
    case WM_INITDIALOG:
      SetWindowText(hDlg, "Resquence Database");
      return TRUE;  // the focus goes to "Proceed"

    case WM_COMMAND:
      switch (wParam) {
        case IDOK:  // "Proceed", or Enter
          hcursave = SetCursor(LoadCursor(0, IDC_WAIT));

          // Rewrite, close, read the configuration again, reopen. The rewrite leaves every entry
          // of the table naming its record's old slot, so nothing may come between these calls;
          // the reopened table names the new slots. A failed rewrite has shown its message and
          // left the data file as it was, so the store reopens on the old file.
          FcpSeq(hwnd, Homedir);
          fullcat::Close();
          Fcpquit();
          if (StartUp() != 0) {
            // The store could not be reopened and has said why. The program cannot go on without
            // it: closing the main window destroys this dialog with it and shuts down as Exit does.
            SetCursor(hcursave);
            MessageBox(hwnd, "Init Failed - review the help Resequence topic", szAppName,
                       MB_OK | MB_ICONINFORMATION);
            SendMessage(hwnd, WM_CLOSE, 0, 0);
          } else {
            fullcat::Open(hwnd, Homedir);
          }
          SetCursor(hcursave);
          return TRUE;  // the dialog stays open: "Proceed" may be run again, "Exit" ends it

        case IDCANCEL:  // "Exit", or Escape
          EndDialog(hDlg, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}
