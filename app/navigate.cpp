// Folder and drive navigation of the Add Files dialog: DoDlg, ChgDrive, Scrunch and the rules for
// choosing a folder row or a drive row.

#include "app/navigate.h"

#include <array>
#include <cstring>
#include <string>

#include "app/localtable.h"
#include "platform/kernel/lstr.h"
#include "platform/kernel/msgbox.h"
#include "platform/kernel/profile.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/messages.h"
#include "resources/ui/selectbox.h"
#include "shell/TAVROLIN.h"
#include "shell/cutup.h"
#include "shell/homefiles.h"
#include "shell/upcase.h"

namespace {

constexpr UINT kNoDirectoryCount = 17;  // "INF017 fetch of directory count failed"
constexpr UINT kDriveRowTooLong = 20;   // "INF020 unsupported drive string length "
constexpr UINT kNoSuchDrive = 21;       // "INF021 drive does not exist "
constexpr UINT kNoLocalMemory = 34;     // "INF034 error on local memory allocate"

// The platform's parent entry, and what it stands for.
constexpr char szBackUp[] = "[..]";
constexpr char kParentTarget[] = "..";

// A drive row is "[-c-]"; anything longer than this is no row of ours.
constexpr int kLongestDriveRow = 9;

LPARAM Text(const char* text) { return reinterpret_cast<LPARAM>(text); }

// The last component of a folder path, as the current folder's row shows it: the name of the
// folder, or the whole remainder from the ninth level on. Empty for a path without components.
std::string CurrentFolderName(LPCSTR dir, CutUpBrackets brackets) {
  std::string copy(dir);
  std::array<int, kCutUpSlots> offtab{};
  const int count = CutUp(copy.data(), offtab, brackets);
  if (count == 0) return std::string();
  return std::string(copy.data() + offtab[count - 1]);
}

// Up one level: "\tavro\pics\" becomes "\tavro\", "\tavro\" becomes "\".
void GoUp() {
  int length = lstrlen(dfault.dir);
  if (length > 0) dfault.dir[--length] = '\0';
  LPSTR cut = std::strrchr(dfault.dir, '\\');
  if (cut && cut != dfault.dir) {
    *cut = '\0';
  } else {
    dfault.dir[0] = '\0';
  }
  lstrcat(dfault.dir, "\\");
}

// Down into the subfolder name. A path that would not fit dfault.dir is refused with a message
// rather than cut, since a cut path names another folder.
bool GoDown(const std::string& name) {
  if (static_cast<std::size_t>(lstrlen(dfault.dir)) + name.size() + 1 >= sizeof dfault.dir) {
    MessageBox(hwnd, "The path of that folder is too long; the folder is not entered.", szAppName,
               MB_OK | MB_ICONINFORMATION);
    return false;
  }
  lstrcat(dfault.dir, name.c_str());
  lstrcat(dfault.dir, "\\");
  return true;
}

// Every navigation starts the file pattern afresh.
void ResetPattern() {
  lstrcpyn(dfault.name, "*");
  lstrcpyn(dfault.ext, ".*");
}

// In the catalogue's own folder, the files that the program keeps there (the catalogue, its INI
// file, the help file) are not pictures: the file list does not offer them, so Select All and Add
// never catalogue the catalogue.
void DropHomeFiles(HWND hDlg) {
  const int rows = static_cast<int>(SendDlgItemMessage(hDlg, kFileListId, LB_GETCOUNT, 0, 0));
  std::string name;
  for (int row = rows - 1; row >= 0; --row) {
    const LRESULT length = SendDlgItemMessage(hDlg, kFileListId, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length < 0) continue;
    name.assign(static_cast<std::size_t>(length) + 1, '\0');
    SendDlgItemMessage(hDlg, kFileListId, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(name.data()));
    name.resize(static_cast<std::size_t>(length));
    if (IsHomeFile(name, hlp_filename)) SendDlgItemMessage(hDlg, kFileListId, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
  }
}

}  // namespace

void DoDlg(HWND hDlg) {
  const HWND hFolders = GetDlgItem(hDlg, kFolderListId);

  // Steps 1 to 3: empty lists, the folder pattern, and the folder remembered before it is listed.
  SendDlgItemMessage(hDlg, kFileListId, LB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(hDlg, kFolderListId, LB_RESETCONTENT, 0, 0);
  const std::string folderPattern = std::string(dfault.drive) + dfault.dir + "*.*";
  StoreProf();

  // Steps 4 to 6: the platform's rows, and a block for the display rows.
  SendDlgItemMessage(hDlg, kFolderListId, LB_DIR, DDL_EXCLUSIVE | DDL_DIRECTORY, Text(folderPattern.c_str()));
  const int n = static_cast<int>(SendDlgItemMessage(hDlg, kFolderListId, LB_GETCOUNT, 0, 0));
  if (n == LB_ERR) {
    ErrMsg(hwnd, kNoDirectoryCount);
    return;
  }
  LocalTable<ListRow> workrows(static_cast<std::size_t>(n));
  if (!workrows.ok()) {
    ErrMsg(hwnd, kNoLocalMemory);
    return;
  }

  // Step 7: each platform row in its display form. Rows after the parent entry carry the "----"
  // mark; the parent entry itself becomes the current folder's row. Each keeps its target.
  std::string dir_prefix;
  for (int i = 0; i < n; ++i) {
    std::string text = ListBoxRowText(hFolders, i);
    ListRow& row = workrows[static_cast<std::size_t>(i)];
    row.target = ListBoxRowTarget(hFolders, i);
    if (text == szBackUp) {
      dir_prefix = "----";
      // The folder's own name, brackets and all: only drive rows have brackets to strip.
      const std::string current = CurrentFolderName(dfault.dir, CutUpBrackets::Keep);
      if (current.empty()) {
        ErrMsg(hwnd, kNoDirectoryCount);
        return;
      }
      row.text = " " + current;
      if (row.target.empty()) row.target = kParentTarget;
    } else {
      if (std::size_t open = text.find('['); open != std::string::npos) text[open] = ' ';
      if (std::size_t close = text.find(']'); close != std::string::npos) text[close] = ' ';
      row.text = dir_prefix + text;
    }
  }

  // Steps 8 and 9: the display rows replace the platform's; the list sorts them.
  SendDlgItemMessage(hDlg, kFolderListId, LB_RESETCONTENT, 0, 0);
  ListBoxAddRows(hFolders, workrows.items());

  // Steps 10 and 11: the files of the pattern, and the path line.
  const std::string filePattern = std::string(dfault.drive) + dfault.dir + dfault.name + dfault.ext;
  SendDlgItemMessage(hDlg, kFileListId, LB_DIR, DDL_READWRITE, Text(filePattern.c_str()));
  if (IsHomeFolder(std::string(dfault.drive) + dfault.dir, Homedir)) DropHomeFiles(hDlg);
  SetDlgItemText(hDlg, kPathLineId, ("Path: " + filePattern).c_str());
}

void ChgDrive(HWND hDlg, LPSTR sdrive) {
  std::string shortform, longform;

  UpperCase(sdrive);
  if (std::strncmp(sdrive, "[-", 2) == 0) {
    // A drive row: "[-C-]" gives "C:".
    longform = sdrive;
    shortform = sdrive + 2;
    if (shortform.empty()) {
      ErrMsg(hwnd, kNoSuchDrive);
      return;
    }
    const std::size_t dash = shortform.rfind('-');
    if (dash == std::string::npos || dash == 0) {
      ErrMsg(hwnd, kNoSuchDrive);
      return;
    }
    shortform.resize(dash);
    shortform += ':';
  } else {
    LPCSTR colon = std::strchr(sdrive, ':');
    if (!colon || colon == sdrive) {
      // No drive named: the current one.
      shortform = dfault.drive;
    } else {
      shortform.assign(sdrive, static_cast<std::size_t>(colon - sdrive) + 1);
      if (shortform.size() > 3) {
        ErrMsg(hwnd, kNoSuchDrive);
        return;
      }
    }
    longform = "[-" + shortform.substr(0, shortform.empty() ? 0 : shortform.size() - 1) + "-]";
  }

  // Steps 4 and 5: the drive listing, and the drive's row in it.
  SendDlgItemMessage(hDlg, kDriveBoxId, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(hDlg, kDriveBoxId, CB_DIR, DDL_EXCLUSIVE | DDL_DRIVES, Text("*"));
  const int row = static_cast<int>(SendDlgItemMessage(hDlg, kDriveBoxId, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                                      Text(longform.c_str())));
  if (row == CB_ERR) {
    ErrMsg(hwnd, kNoSuchDrive);
    return;
  }
  SendDlgItemMessage(hDlg, kDriveBoxId, CB_SETCURSEL, static_cast<WPARAM>(row), 0);

  // Step 6: written only when the drive really changes. Every row in the listing is "[-c-]", so a
  // drive found there always fits dfault.drive.
  if (lstrcmp(shortform.c_str(), dfault.drive) != 0) {
    lstrcpyn(dfault.drive, shortform.c_str());
    WritePrivateProfileString(szAppName, "drive", dfault.drive, Inifile);
  }
}

void Scrunch(HWND owner, LPSTR tar_get) {
  if (tar_get[0] == '\0') return;
  const std::size_t size = std::strlen(tar_get) + 1;
  LocalTable<char> copy(size);
  if (!copy.ok()) {
    ErrMsg(owner, kNoLocalMemory);
    return;
  }
  std::memcpy(copy.data(), tar_get, size);
  TrimFolderRow(copy.data());
  std::memcpy(tar_get, copy.data(), std::strlen(copy.data()) + 1);
}

bool ChooseFolderRow(HWND hDlg) {
  const HWND hFolders = GetDlgItem(hDlg, kFolderListId);
  const int row = static_cast<int>(SendDlgItemMessage(hDlg, kFolderListId, LB_GETCURSEL, 0, 0));
  if (row == LB_ERR) return false;

  // The row's target names the folder on disk. A row without one (none that DoDlg makes) is read
  // in the row notation: trimmed, it goes up when it equals the current folder's name.
  std::string folder = ListBoxRowTarget(hFolders, row);
  bool up = folder == kParentTarget;
  if (folder.empty()) {
    std::string text = ListBoxRowText(hFolders, row);
    Scrunch(hDlg, text.data());
    folder = text.c_str();
    up = folder == CurrentFolderName(dfault.dir, CutUpBrackets::Strip);
  }

  if (up) {
    GoUp();
  } else if (!GoDown(folder)) {
    return false;
  }
  ResetPattern();
  DoDlg(hDlg);
  return true;
}

bool ChooseDriveRow(HWND hDlg) {
  const HWND hDrives = GetDlgItem(hDlg, kDriveBoxId);
  const int row = static_cast<int>(SendDlgItemMessage(hDlg, kDriveBoxId, CB_GETCURSEL, 0, 0));
  if (row == CB_ERR) return false;
  const int length = static_cast<int>(SendDlgItemMessage(hDlg, kDriveBoxId, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0));
  if (length > kLongestDriveRow) {
    ErrMsg(hwnd, kDriveRowTooLong);
    return false;
  }
  char szDrive[kLongestDriveRow + 1];
  if (ListBoxGetTextN(hDrives, row, szDrive, sizeof szDrive) == LB_ERR) return false;

  // The root of the chosen drive, also when it cannot be made current: then the current drive's.
  lstrcpyn(dfault.dir, "\\");
  ChgDrive(hDlg, szDrive);
  ResetPattern();
  DoDlg(hDlg);
  return true;
}
