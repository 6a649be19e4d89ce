#pragma once
// The Add Files dialog on real folders in a fresh home: C: is the home folder, the catalogue lives
// in its folder "tavro" (the default homedir C:\tavro), and the dialog is opened offscreen through
// the test harness. Message boxes and help calls are recorded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs.h"
#include "platform/kernel/lstr.h"
#include "platform/kernel/profile.h"
#include "platform/user/dialog.h"
#include "platform/user/resources.h"
#include "platform/user/uitest.h"
#include "platform/user/window.h"
#include "resources/ui/selectbox.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_home.h"

class AddDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDialog(SELECTBOX);
    home.mkdir("tavro");
    ASSERT_EQ(StartUp(), 0);
  }
  void TearDown() override {
    Fcpquit();
    hwnd = 0;
  }

  // Opens the dialog in folder dir of drive C: (or wherever dfault already points, for nullptr).
  HWND Open(const char* dir = nullptr) {
    if (dir) lstrcpyn(dfault.dir, dir);
    HWND hDlg = uitest::OpenDialog("SelectBox", hwnd, SELECTDLGPROC);
    EXPECT_NE(hDlg, 0);
    return hDlg;
  }

  static HWND Item(HWND hDlg, int id) { return GetDlgItem(hDlg, id); }
  static std::string Text(HWND hDlg, int id) { return uitest::Text(GetDlgItem(hDlg, id)); }
  static std::vector<std::string> Rows(HWND hDlg, int id) { return uitest::Rows(GetDlgItem(hDlg, id)); }
  static std::vector<int> Selected(HWND hDlg, int id) { return uitest::SelectedRows(GetDlgItem(hDlg, id)); }
  static bool AddEnabled(HWND hDlg) { return IsWindowEnabled(GetDlgItem(hDlg, kAddButtonId)) != FALSE; }

  // The row of a list whose text is text; -1 when there is none.
  static int RowOf(HWND hDlg, int id, const std::string& text) {
    const std::vector<std::string> rows = Rows(hDlg, id);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i] == text) return static_cast<int>(i);
    }
    return -1;
  }

  // The user chooses the folder row with that text.
  static void ChooseFolder(HWND hDlg, const std::string& row) {
    const int index = RowOf(hDlg, kFolderListId, row);
    ASSERT_GE(index, 0) << "no folder row \"" << row << "\"";
    ASSERT_TRUE(uitest::ClickRow(Item(hDlg, kFolderListId), index));
  }

  // Types filespec into the file-filespec edit (replacing its text) and presses Enter there.
  static void Enter(HWND hDlg, const std::string& filespec) {
    SetDlgItemText(hDlg, kFileSpecEditId, filespec.c_str());
    uitest::PressKey(Item(hDlg, kFileSpecEditId), uitest::Key::Enter);
  }

  // The four counter lines, in screen order.
  static std::vector<std::string> Counters(HWND hDlg) {
    return {Text(hDlg, kSelectedLineId), Text(hDlg, kAddedLineId), Text(hDlg, kDuplicatesLineId),
            Text(hDlg, kTotalLineId)};
  }

  // A key of the home INI file, or "<none>".
  static std::string HomeIni(const char* key) {
    char value[kPathWidth];
    GetPrivateProfileString(szAppName, key, "<none>", value, sizeof value, Inifile);
    return value;
  }

  // The stored record of name, or an empty picid when the catalogue lacks it.
  static recform Stored(const char* name) {
    recform rec{};
    lstrcpyn(rec.picid, name);
    if (Fcpget(hwnd, &rec) != 0) rec = recform{};
    return rec;
  }

  TempHome home;
  uitest::Session session;
  MessageRecorder boxes;
  uitest::HelpRecorder help;
};
