#include <filesystem>
#include <string>

#include "app/cataloguenote.h"
#include "app/checkcarddlg.h"
#include "app/dialogs.h"
#include "platform/user/dropfiles.h"
#include "platform/user/user.h"
#include "resources/ui/zekmenu.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "store/full_catalogue.h"

LRESULT WNDPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The instance the dialog templates come from, and the dialog procedures bound to it once at
  // creation. The Add Files, Search and Delete dialogs bind theirs here too, after these two.
  static HINSTANCE hInstance;
  static DialogProc lpfnAboutDlgProc;
  static DialogProc lpfnReseqDlgProc;
  static DialogProc lpfnSelectDlgProc;
  static DialogProc lpfnFindDlgProc;
  static DialogProc lpfnDelDlgProc;

  switch (message) {
    case WM_CREATE:
      hInstance = reinterpret_cast<LPCREATESTRUCT>(lParam)->hInstance;
      lpfnAboutDlgProc = MakeProcInstance(ABOUTDLGPROC, hInstance);
      lpfnReseqDlgProc = MakeProcInstance(RESEQDLGPROC, hInstance);
      lpfnSelectDlgProc = MakeProcInstance(SELECTDLGPROC, hInstance);
      lpfnFindDlgProc = MakeProcInstance(FINDDLGPROC, hInstance);
      lpfnDelDlgProc = MakeProcInstance(DELDLGPROC, hInstance);

      // hwnd is still 0 here, so a message of the store's has no owner yet; this box has one.
      // A catalogue that another program is changing is busy, not missing: the store has said who
      // holds it, and the install program would not help.
      if (StartUp() != 0) {
        if (!FcpBusy()) MessageBox(hWnd, "Init Failed - have you run install.exe?", szAppName, MB_OK | MB_ICONINFORMATION);
        // Sent, not posted: the window is destroyed, and the quit posted, before creation returns.
        SendMessage(hWnd, WM_CLOSE, 0, 0);
        return 0;
      }
      // Beside the 8.3 files, the store of full names and fingerprints. When it cannot be used it
      // has said why, and the 8.3 catalogue still serves on its own.
      fullcat::Open(hWnd, Homedir);
      ShowCatalogueNote(hWnd);
      // A folder dropped on the window is checked as a card (Check Card, beside the menu's own).
      DragAcceptFiles(hWnd, TRUE);
      return 0;

    case WM_DROPFILES: {
      // The first folder dropped; a dropped file stands for the folder that holds it.
      std::string folder;
      const HDROP drop = static_cast<HDROP>(wParam);
      if (DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0) > 0) {
        folder.resize(DragQueryFile(drop, 0, nullptr, 0));
        DragQueryFile(drop, 0, folder.data(), static_cast<UINT>(folder.size() + 1));
      }
      DragFinish(drop);
      if (!std::filesystem::is_directory(folder)) folder = std::filesystem::path(folder).parent_path().string();
      if (!folder.empty()) RunCheckCard(hWnd, folder);
      return 0;
    }

    case WM_ACTIVATE:
      // The note is written again whenever the window comes back to the front, after a quiet look
      // at what other programs (tavrolin-cli beside it) changed meanwhile. Left to DefWindowProc
      // as well.
      if (wParam == WA_ACTIVE) {
        FcpRefresh();
        ShowCatalogueNote(hWnd);
      }
      break;

    case WM_COMMAND:
      // Each dialog runs to its end before the command returns; its result is not used.
      switch (wParam) {
        case IDM_DELETE:
          DialogBox(hInstance, "DeletBox", hWnd, lpfnDelDlgProc);
          ShowCatalogueNote(hWnd);
          return 0;
        case IDM_EXIT:
          SendMessage(hWnd, WM_CLOSE, 0, 0);
          return 0;
        case IDM_ADD:
          DialogBox(hInstance, "SelectBox", hWnd, lpfnSelectDlgProc);
          ShowCatalogueNote(hWnd);
          return 0;
        case IDM_SPECIAL:
          DialogBox(hInstance, "ReseqBox", hWnd, lpfnReseqDlgProc);
          ShowCatalogueNote(hWnd);
          return 0;
        case IDM_SEARCH:
          DialogBox(hInstance, "FindBox", hWnd, lpfnFindDlgProc);
          return 0;
        case IDM_HELP:
          WinHelp(hWnd, hlp_filename, HELP_CONTENTS, 0);
          return 0;
        case IDM_ABOUT:
          DialogBox(hInstance, "AboutBox", hWnd, lpfnAboutDlgProc);
          return 0;
        case IDM_CHECKCARD:
          RunCheckCard(hWnd, "");
          return 0;
      }
      break;

    case WM_DESTROY:
      // Every way out ends here: Exit, Ctrl+X, Close, Alt+F4, a failed start-up and a failed
      // reopening after a resequence. Fcpquit releases only what is still open.
      WinHelp(hWnd, hlp_filename, HELP_QUIT, 0);
      fullcat::Close();
      Fcpquit();
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}
