// How the layer's windows fit a desktop: placed wholly on the screen, lines and rows that do not
// fit drawn shortened with the whole text at hand, and a focus ring unlike the default button's.

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusFrame>
#include <QHelpEvent>
#include <QListView>
#include <QScrollBar>
#include <QToolTip>
#include <map>
#include <tuple>

#include "platform/user/internal/controls.h"
#include "platform/user/internal/focus_ring.h"
#include "platform/user/internal/screen_fit.h"
#include "platform/user/internal/top_window.h"
#include "tests/platform/user/user_fixture.h"

namespace usertest {
namespace {

using user_internal::FindControl;
using user_internal::FindWindowObject;

TEST(FitRect, MovesAWindowJustEnoughToLieOnTheScreen) {
  const QRect screen(0, 0, 1024, 768);
  struct Case {
    const char* name;
    QRect frame;
    QPoint placed;
  } cases[] = {
      {"wholly on the screen stays", {100, 100, 400, 300}, {100, 100}},
      {"off the bottom comes up by as much", {100, 600, 400, 300}, {100, 468}},
      {"off the right comes left by as much", {900, 100, 400, 300}, {624, 100}},
      {"off the bottom right corner", {900, 700, 400, 300}, {624, 468}},
      {"above and left of the screen", {-50, -20, 400, 300}, {0, 0}},
      {"larger than the screen keeps its top left corner on it", {300, 300, 1200, 900}, {0, 0}},
  };
  for (const Case& c : cases) {
    const QRect fitted = user_internal::FitRect(c.frame, screen);
    EXPECT_EQ(fitted.topLeft(), c.placed) << c.name;
    EXPECT_EQ(fitted.size(), c.frame.size()) << c.name;
  }
  // Another screen's area counts from its own corner.
  EXPECT_EQ(user_internal::FitRect({2000, 100, 400, 300}, {1024, 0, 1280, 1024}).topLeft(), QPoint(1904, 100));
}

class Desktop : public UserTest {
 public:
  void SetUp() override {
    owner = MakeTestWindow();
    ShowWindow(owner, SW_SHOWNORMAL);
    hDlg = uitest::OpenDialogIndirect(kTestDialog, owner, RecordingDialogProc);
    ASSERT_NE(hDlg, 0);
  }
  QWidget* Widget(int id) const { return FindControl(GetDlgItem(hDlg, id))->widget(); }
  QWidget* DialogWidget() const { return FindWindowObject(hDlg)->widget(); }

  HWND owner = 0;
  HWND hDlg = 0;
};

TEST_F(Desktop, ALineTooLongForItsControlIsShortenedOnlyWhereItIsDrawn) {
  const std::string path = "Path: C:\\Pictures\\Phone\\DCIM\\Camera\\Holidays in the south\\*.*";
  SetDlgItemText(hDlg, 106, path.c_str());
  // The text stays whole; the control offers it whole as its tooltip.
  EXPECT_EQ(uitest::Text(GetDlgItem(hDlg, 106)), path);
  EXPECT_EQ(Widget(106)->toolTip().toStdString(), path);

  SetDlgItemText(hDlg, 106, "Path:");
  EXPECT_TRUE(Widget(106)->toolTip().isEmpty()) << "a line that fits needs no tooltip";
}

// A list's tooltip at a row: the text shown, or "" for none.
std::string TipAtRow(QListView* view, int row) {
  QToolTip::hideText();
  const QRect rect = view->visualRect(view->model()->index(row, 0));
  QHelpEvent help(QEvent::ToolTip, rect.center(), view->viewport()->mapToGlobal(rect.center()));
  QApplication::sendEvent(view->viewport(), &help);
  return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
}

TEST_F(Desktop, ARowCutAtTheListsEdgeShowsItsWholeTextAsATooltip) {
  const std::string longRow = "PXL_20240612_183512345.MP.jpg and more of a very long name";
  SendDlgItemMessage(hDlg, 105, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("A.JPG"));
  SendDlgItemMessage(hDlg, 105, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(longRow.c_str()));
  auto* view = static_cast<QListView*>(Widget(105));
  EXPECT_EQ(TipAtRow(view, 0), "");
  EXPECT_EQ(TipAtRow(view, 1), longRow);
}

// A template of one list with a horizontal scroll bar.
const DialogItem kWideListItems[] = {
    {ControlClass::ListBox, 101, 4, 4, 60, 60, WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, ""},
    {ControlClass::Button, 2, 4, 70, 40, 14, WS_TABSTOP | WS_VISIBLE, "Exit"},
};
const DialogTemplate kWideListDialog = {"WideBox", WS_POPUP | WS_CAPTION, 10, 10, 100, 90, "", kWideListItems};

TEST_F(Desktop, AListWithAHorizontalScrollBarScrollsAsFarAsItsWidestRow) {
  HWND hWide = uitest::OpenDialogIndirect(kWideListDialog, owner, RecordingDialogProc);
  ASSERT_NE(hWide, 0);
  auto* view = static_cast<QListView*>(FindControl(GetDlgItem(hWide, 101))->widget());
  SendDlgItemMessage(hWide, 101, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("A.JPG"));
  uitest::PumpUntilIdle();
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << "short rows need no scrolling";

  const std::string longRow = "PXL_20240612_183512345_NIGHT_SIGHT.MP.jpg";
  SendDlgItemMessage(hWide, 101, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(longRow.c_str()));
  uitest::PumpUntilIdle();
  const int needed = view->fontMetrics().horizontalAdvance(QString::fromStdString(longRow));
  EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
  EXPECT_GE(view->horizontalScrollBar()->maximum() + view->viewport()->width(), needed);

  // The kTestDialog list has no horizontal scroll bar: it never scrolls sideways.
  SendDlgItemMessage(hDlg, 105, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(longRow.c_str()));
  uitest::PumpUntilIdle();
  EXPECT_EQ(static_cast<QListView*>(Widget(105))->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(Desktop, AListWithoutAHorizontalScrollBarShortensALongRowInItsMiddle) {
  const std::string longRow = "PXL_20240601_101112345.jpg";
  SendDlgItemMessage(hDlg, 105, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(longRow.c_str()));
  uitest::PumpUntilIdle();
  auto* view = static_cast<QListView*>(Widget(105));
  ASSERT_GT(view->fontMetrics().horizontalAdvance(QString::fromStdString(longRow)), view->viewport()->width());
  // The row is as wide as the list, not as its text, so the view shortens the text where it
  // draws it, keeping the start and the end; the row holds the whole text.
  EXPECT_LE(view->visualRect(view->model()->index(0, 0)).width(), view->viewport()->width());
  EXPECT_EQ(view->textElideMode(), Qt::ElideMiddle);
  EXPECT_EQ(uitest::Rows(GetDlgItem(hDlg, 105)), std::vector<std::string>{longRow});
  EXPECT_EQ(TipAtRow(view, 0), longRow);
}

// A dialog that may be made larger, with one control of each kind of growth.
const DialogItem kGrowingItems[] = {
    {ControlClass::Static, 10, 0, 0, 100, 8, WS_VISIBLE, "stays"},
    {ControlClass::ListBox, 11, 4, 10, 46, 40, WS_BORDER | WS_VSCROLL | WS_VISIBLE, "", {0, 0, 50, 100}},
    {ControlClass::ListBox, 12, 54, 10, 46, 40, WS_BORDER | WS_VSCROLL | WS_VISIBLE, "", {50, 0, 100, 100}},
    {ControlClass::Button, 2, 4, 56, 30, 14, WS_TABSTOP | WS_VISIBLE, "Exit", {0, 100, 0, 100}},
    {ControlClass::Button, 3, 66, 56, 30, 14, WS_TABSTOP | WS_VISIBLE, "Help", {100, 100, 100, 100}},
    {ControlClass::ComboBox, 13, 40, 56, 20, 40, WS_VISIBLE | CBS_DROPDOWNLIST, "", {50, 100, 100, 100}},
};
const DialogTemplate kGrowingDialog = {"GrowBox", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 10, 10, 104,
                                       74, "", kGrowingItems};

TEST_F(Desktop, AResizableDialogOpensAtItsTemplatesSizeAndItsControlsFollowTheirShareOfTheGrowth) {
  HWND hGrow = uitest::OpenDialogIndirect(kGrowingDialog, owner, RecordingDialogProc);
  ASSERT_NE(hGrow, 0);
  RECT client;
  GetClientRect(hGrow, &client);
  RECT size{104, 74, 0, 0};
  MapDialogRect(hGrow, &size);
  EXPECT_EQ(client.right, size.left);
  EXPECT_EQ(client.bottom, size.top);
  const QWidget* dialog = FindWindowObject(hGrow)->widget();
  EXPECT_EQ(dialog->minimumSize(), dialog->size()) << "never smaller than the template";
  EXPECT_GT(dialog->maximumWidth(), dialog->width());

  std::map<int, RECT> before;
  for (int id : {10, 11, 12, 2, 3, 13}) before[id] = uitest::ControlRect(GetDlgItem(hGrow, id));
  const int dx = 200, dy = 120;
  RECT outer;
  GetWindowRect(hGrow, &outer);
  SetWindowPos(hGrow, 0, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy, SWP_NOMOVE | SWP_NOZORDER);
  uitest::PumpUntilIdle();
  GetClientRect(hGrow, &client);
  ASSERT_EQ(client.right, size.left + dx);

  struct Case {
    int id;
    int left, top, right, bottom;  // how far each edge moved
    const char* what;
  } cases[] = {
      {10, 0, 0, 0, 0, "no growth: stays"},
      {2, 0, dy, 0, dy, "keeps its distance from the bottom"},
      {3, dx, dy, dx, dy, "keeps its distance from the bottom right corner"},
      {13, dx / 2, dy, dx, dy, "a combo box moves and widens, its height its own"},
  };
  for (const Case& c : cases) {
    const RECT now = uitest::ControlRect(GetDlgItem(hGrow, c.id));
    const RECT& was = before[c.id];
    EXPECT_EQ(now.left - was.left, c.left) << c.what;
    EXPECT_EQ(now.top - was.top, c.top) << c.what;
    EXPECT_EQ(now.right - was.right, c.right) << c.what;
    EXPECT_EQ(now.bottom - was.bottom, c.bottom) << c.what;
  }
  // Two lists share the new width; each grows in height by whole rows, never past the room given.
  const RECT left = uitest::ControlRect(GetDlgItem(hGrow, 11)), right = uitest::ControlRect(GetDlgItem(hGrow, 12));
  EXPECT_EQ(left.right - before[11].right, dx / 2);
  EXPECT_EQ(right.left - before[12].left, dx / 2);
  EXPECT_EQ(right.right - before[12].right, dx);
  RECT templateList{4, 10, 50, 50};
  MapDialogRect(hGrow, &templateList);
  EXPECT_GT(left.bottom - before[11].bottom, dy / 2);
  EXPECT_LE(left.bottom, templateList.bottom + dy);

  // Back to the template's size, everything is where the template put it.
  SetWindowPos(hGrow, 0, 0, 0, outer.right - outer.left, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
  uitest::PumpUntilIdle();
  for (int id : {10, 11, 12, 2, 3, 13}) {
    const RECT now = uitest::ControlRect(GetDlgItem(hGrow, id));
    EXPECT_EQ(std::make_tuple(now.left, now.top, now.right, now.bottom),
              std::make_tuple(before[id].left, before[id].top, before[id].right, before[id].bottom))
        << "control " << id;
  }

  // A dialog without WS_THICKFRAME keeps its size.
  const QWidget* fixed = FindWindowObject(hDlg)->widget();
  EXPECT_EQ(fixed->minimumSize(), fixed->maximumSize());
}

TEST_F(Desktop, TheFocusRingFollowsTheFocusAndIsNotTheDefaultButtonsOutline) {
  QFocusFrame* ring = user_internal::FocusRingOf(DialogWidget());
  ASSERT_NE(ring, nullptr);
  for (int id : {104, 105, 1, 2}) {
    SetFocus(GetDlgItem(hDlg, id));
    uitest::PumpUntilIdle();
    EXPECT_EQ(ring->widget(), Widget(id)) << "control " << id;
    EXPECT_TRUE(ring->isVisible()) << "control " << id;
    // Drawn around the control, outside it.
    EXPECT_TRUE(ring->geometry().contains(Widget(id)->geometry())) << "control " << id;
    EXPECT_NE(ring->geometry(), Widget(id)->geometry()) << "control " << id;
  }
  // Its colour is the palette's highlight, whatever the theme, painted on the band only.
  SetFocus(GetDlgItem(hDlg, 2));
  uitest::PumpUntilIdle();
  const QImage band = ring->grab().toImage();
  EXPECT_EQ(band.pixelColor(0, band.height() / 2), ring->palette().color(QPalette::Active, QPalette::Highlight));
}

TEST_F(Desktop, AWindowNoteIsKeptAndRemoved) {
  EXPECT_TRUE(SetWindowNote(owner, "Catalogue: /home/ann/tavro\n22 entries"));
  EXPECT_EQ(user_internal::WindowNote(owner), "Catalogue: /home/ann/tavro\n22 entries");
  EXPECT_TRUE(SetWindowNote(owner, nullptr));
  EXPECT_EQ(user_internal::WindowNote(owner), "");
  EXPECT_FALSE(SetWindowNote(hDlg, "not a top-level window"));
}

}  // namespace
}  // namespace usertest
