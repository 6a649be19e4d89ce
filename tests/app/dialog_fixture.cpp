/*
 * Builds the surroundings that the Search and Delete dialog tests share, and reads back what a
 * dialog shows. SetUp makes the owner window and registers both templates; a test then makes a
 * catalogue, opens a dialog and looks at it through hDlg, which the opening functions set and the
 * reading helpers use. The store must be open before the whole catalogue is laid over it, and
 * TearDown closes them in the reverse order. Catalogue() asks the store itself, so its answer does
 * not depend on the dialog's list.
 */
#include "tests/app/dialog_fixture.h"

#include <cstdio>
#include <cstring>
#include <ostream>

#include "app/dialogs.h"
#include "platform/kernel/lstr.h"
#include "platform/user/dialog.h"
#include "platform/user/gdi.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "resources/ui/deletbox.h"
#include "resources/ui/findbox.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "store/full_catalogue.h"

namespace {

// The owner needs no behaviour of its own, so every message gets the default handling.
LRESULT StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const BoxShown& result) {
  char colour[16];
  std::snprintf(colour, sizeof colour, "%06lX", static_cast<unsigned long>(result.fill) & 0xFFFFFF);
  // A fill of -1 masked to six digits would print as FFFFFF, the same as white, so it is written
  // as "none".
  return out << "{" << (result.fill < 0 ? "none" : colour) << ", \"" << result.text << "\"}";
}

void MatchDialogTest::SetUp() {
  WNDCLASS wc;
  wc.lpfnWndProc = StandInProc;
  wc.lpszClassName = "FindTestMain";
  ASSERT_NE(RegisterClass(&wc), 0);
  hwnd = CreateWindow("FindTestMain", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
  ASSERT_NE(hwnd, 0);
  lstrcpyn(hlp_filename, "C:\\tavro\\zekhelp.hlp");
  RegisterDialog(FINDBOX);
  RegisterDialog(DELETBOX);
}

void MatchDialogTest::TearDown() {
  fullcat::Close();
  Fcpquit();
  // The window handle and the help file name are globals of the program, so they would otherwise
  // carry over into the next test.
  hwnd = 0;
  hlp_filename[0] = '\0';
}

std::vector<std::string> MatchDialogTest::Names(int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    char name[16];
    // Five digits with leading zeros make text order equal number order: PIC00009 comes before
    // PIC00010.
    std::snprintf(name, sizeof name, "PIC%05d", i);
    names.push_back(name);
  }
  return names;
}

void MatchDialogTest::MakeCatalogue(const std::vector<std::string>& names) {
  const std::string folder = home.mkdir("tavro");
  ASSERT_EQ(Fcpopen(hwnd, folder.c_str()), 0);
  const int count = static_cast<int>(names.size());
  for (int i = 0; i < count; ++i) {
    recform rec{};
    lstrcpyn(rec.picid, names[i].c_str());
    lstrcpyn(rec.ext, "GIF");
    lstrcpyn(rec.date, "03/06/96");
    // The last argument counts down to 0 at the final add: for three names it is 2, 1, 0.
    ASSERT_EQ(Fcpadd(hwnd, &rec, count - 1 - i), 0) << names[i];
  }
  ASSERT_EQ(Fcpcount(), count);
  OpenWholeCatalogue(folder);
}

void MatchDialogTest::MakeCatalogueFromRecords(const std::vector<std::string>& records) {
  std::string data;
  for (const std::string& record : records) {
    ASSERT_EQ(record.size(), sizeof(recform));
    data += record;
  }
  const std::uint32_t count = static_cast<std::uint32_t>(records.size());
  // The count is stored with its lowest byte first: 300 records (0x012C) give the bytes 2C 01 00
  // 00.
  const char index[4] = {static_cast<char>(count & 0xFF), static_cast<char>((count >> 8) & 0xFF),
                         static_cast<char>((count >> 16) & 0xFF), static_cast<char>(count >> 24)};
  home.write("tavro/compfile.dat", data);
  home.write("tavro/compfile.idx", std::string(index, 4));
  ASSERT_EQ(Fcpopen(hwnd, home.host("tavro").c_str()), 0);
  OpenWholeCatalogue(home.host("tavro"));
}

void MatchDialogTest::OpenWholeCatalogue(const std::string& folder) {
  // As the window opens it: the dialogs then meet the catalogue as they do in the program.
  ASSERT_EQ(fullcat::Open(hwnd, folder.c_str()), 0);
}

HWND MatchDialogTest::OpenFind() {
  hDlg = uitest::OpenDialog("FindBox", hwnd, FINDDLGPROC);
  // An ASSERT cannot stand in a function that returns a value, so a failed opening is noted and
  // the test runs on with a zero handle.
  EXPECT_NE(hDlg, 0);
  return hDlg;
}

HWND MatchDialogTest::OpenDelete() {
  hDlg = uitest::OpenDialog("DeletBox", hwnd, DELDLGPROC);
  EXPECT_NE(hDlg, 0);
  return hDlg;
}

HWND MatchDialogTest::Item(int id) const { return GetDlgItem(hDlg, id); }

std::vector<std::string> MatchDialogTest::Rows() const { return uitest::Rows(Item(kMatchListId)); }

std::string MatchDialogTest::EditText() const { return uitest::Text(Item(kNameEditId)); }

BoxShown MatchDialogTest::ResultBox() const {
  BoxShown result;
  // Later drawing covers earlier drawing, so the last rectangle and the last text win.
  for (const DrawOp& op : RetainedDrawing(Item(kResultBoxId))) {
    if (op.kind == DrawOp::Kind::Rectangle) result.fill = static_cast<long>(op.fill);
    if (op.kind == DrawOp::Kind::Text) result.text = op.text;
  }
  return result;
}

std::vector<std::string> MatchDialogTest::Catalogue() {
  std::vector<std::string> names;
  tabform slots[64];
  std::string from = "";
  bool first = true;
  for (;;) {
    const int n = Fcplist(0, from.c_str(), slots, 64);
    int i = first ? 0 : 1;  // a later page starts at the last name of the one before
    for (; i < n; ++i) names.push_back(slots[i].picid);
    // A short page is the last one. With 100 names the first page gives 64, and the second gives
    // 37, of which the repeated first is skipped. An empty catalogue stops here too, before
    // slots[n - 1] is read.
    if (n < 64) break;
    from = slots[n - 1].picid;
    first = false;
  }
  return names;
}
