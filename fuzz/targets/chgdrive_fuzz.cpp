// ChgDrive and Scrunch of the Add Files dialog on any text, in the dialog itself (offscreen): the
// text is upper-cased in place and never read or written past its end; the current drive is always
// a mapped letter and a colon; the drive box then shows the current drive, or no row after
// message 21, the drive unchanged; and Scrunch trims a row exactly as the folder rows are trimmed.

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/navigate.h"
#include "fuzz/targets/fuzz_check.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/lstr.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"
#include "platform/user/uitest.h"
#include "resources/ui/selectbox.h"
#include "shell/TAVROLIN.h"
#include "shell/cutup.h"

// Qt keeps some memory to the end of the process on purpose.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

HWND hDlg = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string folder = FuzzFolder("drive");
  setenv("HOME", folder.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
  ResetDriveMap();
  SetDriveFolder('D', folder);
  // The application and the harness live to the end of the process and are never destroyed: at
  // exit the window layer's own tables may already be gone, and nothing is left to clean.
  static QApplication* application = new QApplication(*argc, *argv);
  static uitest::Session* session = new uitest::Session;
  (void)application;
  (void)session;
  InstallQuietMessageBoxes();
  RegisterDialog(SELECTBOX);
  lstrcpyn(Inifile, (folder + "/TAVRO.INI").c_str());
  lstrcpyn(dfault.drive, "C:");
  lstrcpyn(dfault.dir, "\\");
  lstrcpyn(dfault.name, "*");
  lstrcpyn(dfault.ext, ".*");
  hDlg = uitest::OpenDialog("SelectBox", 0, SELECTDLGPROC);
  if (!hDlg) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string text = input.substr(0, input.find('\0'));

  // The drive change, on a buffer of exactly the text and its terminator.
  lstrcpyn(dfault.drive, (size % 2) ? "C:" : "D:");
  const std::string before = dfault.drive;
  std::vector<char> sdrive(text.begin(), text.end());
  sdrive.push_back('\0');
  const long shown = QuietMessageBoxes();
  ChgDrive(hDlg, sdrive.data());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    FUZZ_CHECK(sdrive[i] == ((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c));
  }
  FUZZ_CHECK(std::strlen(dfault.drive) == 2 && dfault.drive[1] == ':');
  FUZZ_CHECK(MappedDrives().find(dfault.drive[0]) != std::string::npos);
  const int row = static_cast<int>(SendDlgItemMessage(hDlg, kDriveBoxId, CB_GETCURSEL, 0, 0));
  if (QuietMessageBoxes() != shown) {
    // Message 21: the drive stays. (The box has no selected row when it was refilled first, and
    // is as it was when the text was refused before that.)
    FUZZ_CHECK(QuietMessageBoxes() == shown + 1);
    FUZZ_CHECK(before == dfault.drive);
  } else {
    char shownRow[16] = {};
    FUZZ_CHECK(row != CB_ERR);
    SendDlgItemMessage(hDlg, kDriveBoxId, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(shownRow));
    const std::string expected = std::string("[-") + static_cast<char>(dfault.drive[0] - 'A' + 'a') + "-]";
    FUZZ_CHECK(shownRow == expected);
  }

  // Scrunch trims as the rows are trimmed.
  std::vector<char> row1(text.begin(), text.end()), row2(text.begin(), text.end());
  row1.push_back('\0');
  row2.push_back('\0');
  Scrunch(hDlg, row1.data());
  TrimFolderRow(row2.data());
  FUZZ_CHECK(std::strcmp(row1.data(), row2.data()) == 0);
  return 0;
}
