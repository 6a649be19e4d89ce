// SELECTDLGPROC, the Add Files dialog: walks drives and folders, narrows the file list with a typed
// file specification, and adds the selected files (or one typed plain name) to the catalogue,
// dated today. Files already catalogued are counted as duplicates and stay selected; so do
// look-alikes of catalogued pictures, which a box names afterwards.

#include "app/adddlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/addbatch.h"
#include "app/dialogs.h"
#include "app/localtable.h"
#include "app/navigate.h"
#include "names/catalogue_name.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/lstr.h"
#include "platform/kernel/msgbox.h"
#include "platform/user/controls.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/messages.h"
#include "platform/user/styles.h"
#include "platform/user/window.h"
#include "platform/user/winhelp.h"
#include "resources/ui/selectbox.h"
#include "shell/TAVROLIN.h"
#include "shell/fcprec.h"
#include "shell/fnsplit.h"
#include "shell/upcase.h"
#include "store/FCP.h"
#include "store/full_catalogue.h"
#include "store/storemsg.h"

namespace {

constexpr UINT kNoLocalMemory = 34;  // "INF034 error on local memory allocate"

// The file-spec edit is read whole: a text cut at a fixed length would end inside a folder's name,
// and that fragment would then be taken for the file's name. The folder field holds a whole path,
// so only a text longer than any path is refused.
constexpr std::size_t kFileSpecLongest = kPathWidth - 1;

// The counters live for the whole run, as wide as any folder: a folder can hold 100,000 files.
int Sels = 0;
int Adds = 0;
int Dupes = 0;

// The name part of the last typed file specification that had one, as typed, and whether it was too
// long for a catalogue name (dfault.name then holds its first 8 characters, as a pattern only).
std::string typed_name;
bool typed_name_too_long = false;
// The file part of the same text whole, extension and all, as it was typed (not upper-cased): the
// full name that a long typed name is added as when the whole catalogue is open.
std::string typed_file;
// The extension of the pattern in force, dot included, as it was typed: what a typed full name
// without an extension of its own is given, as an 8.3 name is given dfault.ext.
std::string pattern_ext = ".*";

LPARAM Text(const char* text) { return reinterpret_cast<LPARAM>(text); }

void SelectEditText(HWND hDlg, WORD start, WORD end) {
  SendDlgItemMessage(hDlg, kFileSpecEditId, EM_SETSEL, 0, MAKELONG(start, end));
}
constexpr WORD kTextEnd = 0xFFFF;  // EM_SETSEL's "to the end of the text"

void ShowSelected(HWND hDlg) {
  char szLine[32];
  std::snprintf(szLine, sizeof szLine, "Selected: %d", Sels);
  SetDlgItemText(hDlg, kSelectedLineId, szLine);
}

// A typed text longer than any path: nothing of it is taken, so no fragment becomes a folder or a name.
void RefuseLongSpec(std::size_t length) {
  const std::string text = "This file specification is too long (" + std::to_string(length) +
                           " characters); a path has at most " + std::to_string(kFileSpecLongest) +
                           ". Nothing was changed.";
  MessageBox(hwnd, text.c_str(), szAppName, MB_OK | MB_ICONINFORMATION);
}

// The user's selection changed in the file list.
void CountSelection(HWND hDlg) {
  Sels = static_cast<int>(SendDlgItemMessage(hDlg, kFileListId, LB_GETSELCOUNT, 0, 0));
  ShowSelected(hDlg);
  if (Sels > 0) {
    EnableWindow(GetDlgItem(hDlg, kAddButtonId), TRUE);
  } else {
    EnableWindow(GetDlgItem(hDlg, kAddButtonId), FALSE);
    SetAddBut(hDlg);
  }
  SelectEditText(hDlg, 0, kTextEnd);
}

// Enter: the typed file specification becomes the pattern, folder or drive in force.
void ApplyFileSpec(HWND hDlg) {
  bool action_switch = false;

  const HWND hEdit = GetDlgItem(hDlg, kFileSpecEditId);
  std::string szSpec(static_cast<std::size_t>(std::max(0, GetWindowTextLength(hEdit))), '\0');
  szSpec.resize(static_cast<std::size_t>(GetWindowText(hEdit, szSpec.data(), static_cast<int>(szSpec.size()) + 1)));
  if (szSpec.empty()) return;
  if (szSpec.size() > kFileSpecLongest) {
    RefuseLongSpec(szSpec.size());
    SelectEditText(hDlg, 0, kTextEnd);
    return;
  }

  // Full names keep the spelling they were typed in; every other use takes the upper-cased text.
  const std::string typedSpec = szSpec;
  UpperCase(szSpec.data());
  // The parts come from the whole text, so dfault.dir, which holds any path, is never a fragment.
  defform parts{};
  const std::string_view fullName = fnsplit(szSpec, parts);
  SelectEditText(hDlg, 0, 50);

  if (!parts.drive[0] && !parts.dir[0] && !parts.name[0] && !parts.ext[0]) {
    // Blanks only: back to every file.
    SendDlgItemMessage(hDlg, kFileSpecEditId, EM_REPLACESEL, 0, Text("*.*"));
    lstrcpyn(dfault.name, "*");
    lstrcpyn(dfault.ext, ".*");
    pattern_ext = ".*";
    SelectEditText(hDlg, 0, 50);
    return;
  }

  bool nameChanged = false;
  if (parts.name[0]) {
    // Kept whole for the message, should this name be added while too long for a catalogue name.
    typed_name = fullName;
    typed_name_too_long = fullName.size() >= sizeof dfault.name;
    const std::size_t from = static_cast<std::size_t>(fullName.data() - szSpec.data());
    const std::size_t to = szSpec.find_last_not_of(' ') + 1;
    typed_file = typedSpec.substr(from, to > from ? to - from : 0);
    if (lstrcmp(parts.name, dfault.name) != 0) {
      lstrcpyn(dfault.name, parts.name);
      action_switch = true;
      nameChanged = true;
      ShowStats(hDlg, 1, 0, 0);
    }
  }
  if (parts.ext[0]) {
    // The extension runs from the file part's last dot to the end of the text.
    const std::string_view typed(typedSpec.data(), typedSpec.find_last_not_of(' ') + 1);
    pattern_ext = typed.substr(typed.rfind('.'));
  }
  if (parts.ext[0] && lstrcmp(parts.ext, dfault.ext) != 0) {
    lstrcpyn(dfault.ext, parts.ext);
    action_switch = true;
  }
  // A typed drive or folder is a move to another folder, as a choice in the lists is.
  bool moved = false;
  if (parts.drive[0] && lstrcmp(parts.drive, dfault.drive) != 0) {
    // A typed drive keeps the folder path; the refresh below lists whichever drive is current.
    ChgDrive(hDlg, parts.drive);
    action_switch = true;
    moved = true;
  }
  if (parts.dir[0] && lstrcmp(parts.dir, dfault.dir) != 0) {
    lstrcpyn(dfault.dir, parts.dir);
    action_switch = true;
    moved = true;
  }

  if (action_switch) {
    DoDlg(hDlg);
    SelectEditText(hDlg, 0, 50);
  }
  // The added and duplicate lines of a press of Add in the folder left behind would read as this
  // folder's: they go back to 0, as after a choice in the lists. A typed name has set them already.
  if (moved && !nameChanged) ShowStats(hDlg, 0, 0, 0);
  SetAddBut(hDlg);
}

// Select All: every file of the list.
void SelectAllFiles(HWND hDlg) {
  SendDlgItemMessage(hDlg, kFileListId, LB_SETSEL, TRUE, -1);
  Sels = static_cast<int>(SendDlgItemMessage(hDlg, kFileListId, LB_GETSELCOUNT, 0, 0));
  ShowSelected(hDlg);
  if (Sels > 0) {
    EnableWindow(GetDlgItem(hDlg, kAddButtonId), TRUE);
    SetFocus(GetDlgItem(hDlg, kAddButtonId));
  } else {
    EnableWindow(GetDlgItem(hDlg, kAddButtonId), FALSE);
    SetAddBut(hDlg);
  }
}

// The host folder that the file list shows, with its separator at the end.
std::string ListedFolder() {
  std::string folder = HostPath(std::string(dfault.drive) + dfault.dir).value_or("");
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The selected rows of the file list, n of them, in one batch.
void AddBatch(HWND hDlg, int n) {
  const HWND hFiles = GetDlgItem(hDlg, kFileListId);
  const std::size_t rows = static_cast<std::size_t>(n);

  LocalTable<int> Idxtab(rows);
  if (!Idxtab.ok()) {
    ErrMsg(hwnd, kNoLocalMemory);
    return;
  }
  LocalTable<int> Dxtab(rows);
  if (!Dxtab.ok()) {
    ErrMsg(hwnd, kNoLocalMemory);
    return;
  }
  int selected = static_cast<int>(
      SendDlgItemMessage(hDlg, kFileListId, LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(Idxtab.data())));
  if (selected < 0) selected = 0;

  const HCURSOR hOldCursor = SetCursor(LoadCursor(0, IDC_WAIT));
  Adds = 0;
  Dupes = 0;
  BatchNotes notes;
  if (fullcat::IsOpen()) {
    AddToWholeCatalogue(hDlg, ListedFolder(), Idxtab, selected, Dxtab, Adds, Dupes, notes);
  } else {
    AddToEightThreeCatalogue(hFiles, Idxtab, selected, Dxtab, Adds, Dupes, notes);
  }
  SetCursor(hOldCursor);

  ShowStats(hDlg, Sels, Adds, Dupes);
  SendDlgItemMessage(hDlg, kFileListId, LB_SETSEL, FALSE, -1);
  for (int i = 0; i < Dupes; ++i) {
    SendDlgItemMessage(hDlg, kFileListId, LB_SETSEL, TRUE, Dxtab[static_cast<std::size_t>(i)]);
  }
  // A file that could not be read stays selected as a duplicate does, so that Add can try it again.
  for (const int row : notes.unreadableRows) SendDlgItemMessage(hDlg, kFileListId, LB_SETSEL, TRUE, row);
  Adds = 0;
  Dupes = 0;
  // Add had the focus, and a disabled button hands it on to the next tab stop, Exit, where the
  // next Enter would end the dialog. The file list, which shows the duplicates, takes it instead.
  EnableWindow(GetDlgItem(hDlg, kAddButtonId), FALSE);
  SetFocus(hFiles);
  ReportBatch(notes);
}

// No file selected: the typed plain name, whether or not such a file exists.
void AddTypedName(HWND hDlg) {
  if (dfault.name[0] == '\0' || std::strchr(dfault.name, '*')) return;

  Sels = 1;
  Adds = 0;
  Dupes = 0;
  const names::CatalogueName split = names::SplitFileName(typed_file);
  const bool fullName = split.problem == names::NameProblem::None && split.kind == names::NameKind::Full;
  if (fullName && fullcat::IsOpen()) {
    // Not a name for a record (too long, blanks, several dots, letters outside ASCII): the whole
    // typed name is a full name, catalogued without a fingerprint as every typed name is.
    // Spelt as typed, with the pattern's extension when it has none of its own.
    const fullcat::NewEntry entry{TypedFullName(typed_file, pattern_ext), TodayDate(), std::nullopt};
    const std::vector<fullcat::AddResult> results = fullcat::Add(hwnd, std::span(&entry, 1));
    const fullcat::AddResult result = results.empty() ? fullcat::AddResult::Failed : results.front();
    if (result == fullcat::AddResult::Added) Adds = 1;
    if (result == fullcat::AddResult::Duplicate) Dupes = 1;
    ShowStats(hDlg, Sels, Adds, Dupes);
    if (result == fullcat::AddResult::Invalid) {
      BatchNotes notes;
      notes.invalid.push_back(entry.name);
      ReportBatch(notes);
    }
  } else if (typed_name_too_long) {
    ShowStats(hDlg, Sels, Adds, Dupes);
    BatchNotes notes;
    notes.tooLong.push_back(typed_name);
    ReportBatch(notes);
  } else {
    recform fcprec{};
    PatternToRecord(dfault, fcprec);
    StampRecord(fcprec);
    // A fingerprint left behind by a record that another program deleted is dropped when the whole
    // catalogue meets it: the new record, typed, has none.
    if (fullcat::IsOpen()) fullcat::Find(hwnd, fcprec.picid);
    // A failed add (2) has shown the store's message and counts as neither added nor present.
    const int result = Fcpadd(hwnd, &fcprec, 0);
    if (result == 0) Adds = 1;
    if (result == 1) Dupes = 1;
    ShowStats(hDlg, Sels, Adds, Dupes);
  }
  EnableWindow(GetDlgItem(hDlg, kAddButtonId), FALSE);
  SetFocus(GetDlgItem(hDlg, kFileSpecEditId));
  SelectEditText(hDlg, 0, 50);
}

void AddFiles(HWND hDlg) {
  const int n = static_cast<int>(SendDlgItemMessage(hDlg, kFileListId, LB_GETSELCOUNT, 0, 0));
  if (n > 0) {
    AddBatch(hDlg, n);
  } else {
    AddTypedName(hDlg);
  }
}

// The opening state again after a change of folder or drive.
void AfterNavigation(HWND hDlg) {
  Reduce(hDlg);
  SetAddBut(hDlg);
  ShowStats(hDlg, 0, 0, 0);
}

}  // namespace

void SetAddBut(HWND hDlg) {
  const int selected = static_cast<int>(SendDlgItemMessage(hDlg, kFileListId, LB_GETSELCOUNT, 0, 0));
  const bool plainName = dfault.name[0] != '\0' && !std::strchr(dfault.name, '*');
  EnableWindow(GetDlgItem(hDlg, kAddButtonId), selected > 0 || plainName ? TRUE : FALSE);
}

void Reduce(HWND hDlg) {
  SetFocus(GetDlgItem(hDlg, kFileSpecEditId));
  SetDlgItemText(hDlg, kFileSpecEditId, "*.*");
  SelectEditText(hDlg, 0, kTextEnd);
}

void ShowStats(HWND hDlg, int sels, int adds, int dupes) {
  char szLine[40];
  std::snprintf(szLine, sizeof szLine, "Selected: %d", sels);
  SetDlgItemText(hDlg, kSelectedLineId, szLine);
  std::snprintf(szLine, sizeof szLine, "Added: %d", adds);
  SetDlgItemText(hDlg, kAddedLineId, szLine);
  std::snprintf(szLine, sizeof szLine, "Duplicates: %d", dupes);
  SetDlgItemText(hDlg, kDuplicatesLineId, szLine);
  // Both kinds of entry, when the store of full names is open.
  // The line is written again at every change of the lists: a store of full names that cannot
  // count is not told of each time, and the line then counts the 8.3 names, as it always did.
  long total = Fcpcount();
  if (fullcat::IsOpen()) {
    const QuietMessages quiet;
    if (const std::int64_t all = fullcat::Count(); all >= 0) total = static_cast<long>(all);
  }
  std::snprintf(szLine, sizeof szLine, "Total Entries: %ld", total);
  SetDlgItemText(hDlg, kTotalLineId, szLine);
}

BOOL SELECTDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowText(hDlg, "Add File(s) To History");
      ChgDrive(hDlg, dfault.drive);
      lstrcpyn(dfault.name, "*");
      lstrcpyn(dfault.ext, ".*");
      typed_name.clear();
      typed_name_too_long = false;
      typed_file.clear();
      pattern_ext = ".*";
      DoDlg(hDlg);
      Reduce(hDlg);
      ShowStats(hDlg, 0, 0, 0);
      SetAddBut(hDlg);
      ShowWindow(GetDlgItem(hDlg, kApplyButtonId), SW_HIDE);
      return TRUE;

    case WM_SETFOCUS:
      // lParam names no window here, so the focus stays; the default handling that follows gives
      // it back to the control that last held it.
      SetFocus(LOWORD(lParam));
      return FALSE;

    case WM_COMMAND: {
      const int id = static_cast<int>(wParam);
      const WORD notification = HIWORD(lParam);
      switch (id) {
        case kFolderListId:
          if (notification == LBN_SELCHANGE && ChooseFolderRow(hDlg)) AfterNavigation(hDlg);
          break;
        case kDriveBoxId:
          if (notification == CBN_SELCHANGE && ChooseDriveRow(hDlg)) AfterNavigation(hDlg);
          break;
        case kFileListId:
          if (notification == LBN_SELCHANGE) CountSelection(hDlg);
          break;
        case kApplyButtonId:
          ApplyFileSpec(hDlg);
          break;
        case kSelectAllButtonId:
          SelectAllFiles(hDlg);
          break;
        case kAddButtonId:
          AddFiles(hDlg);
          break;
        case kAddHelpButtonId:
          WinHelp(hwnd, hlp_filename, HELP_KEY, reinterpret_cast<std::uintptr_t>("ADD"));
          break;
        case kAddExitButtonId:
          WinHelp(hwnd, hlp_filename, HELP_QUIT, 0);
          EndDialog(hDlg, 0);
          break;
        default:
          break;
      }
      return FALSE;
    }

    default:
      return FALSE;
  }
}
