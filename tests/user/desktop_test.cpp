// How the layer's windows fit a desktop: placed wholly on the screen, lines and rows that do not
// fit drawn shortened with the whole text at hand, and a focus ring unlike the default button's.

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusFrame>
#include <QHelpEvent>
#include <QListView>
#include <QScrollBar>
#include <QToolTip>

#include "platform/user/internal/controls.h"
#include "platform/user/internal/focus_ring.h"
#include "platform/user/internal/screen_fit.h"
#include "platform/user/internal/top_window.h"
#include "tests/user/user_fixture.h"

namespace usertest {
namespace {

using user_internal::FindControl;
using user_internal::FindWindowObject;

// The frame is moved but keeps its size. At y 600 and 300 high it ends at 900, 132 past the 768
// high screen, so it comes up to 468. When it is too large both ways, the top left corner wins.
// The second screen's right edge is 1024 + 1280 = 2304, so a 400 wide frame lands at 1904.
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

// Opens kTestDialog over a shown owner for each test. The tests act through handles and messages,
// then check the Qt widgets behind them. Widget uses the result of FindControl unchecked, so the
// id must exist in the dialog.
class Desktop : public UserTest {
 public:
  void SetUp() override {
    owner = MakeTestWindow();
    ShowWindow(owner, SW_SHOWNORMAL);
    hDlg = uitest::OpenDialogIndirect(kTestDialog, owner, RecordingDialogProc);
    // A fatal failure in SetUp keeps the test body from running with a null dialog.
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

  // The same control gets a short text, to show that the earlier tooltip is taken away again.
  SetDlgItemText(hDlg, 106, "Path:");
  EXPECT_TRUE(Widget(106)->toolTip().isEmpty()) << "a line that fits needs no tooltip";
}

// A list's tooltip at a row: the text shown, or "" for none.
std::string TipAtRow(QListView* view, int row) {
  // A tip still showing from an earlier call would be read as this row's, so it is dismissed
  // first.
  QToolTip::hideText();
  const QRect rect = view->visualRect(view->model()->index(row, 0));
  // Sent straight to the viewport, the event needs no mouse and no hover delay. visualRect answers
  // in viewport coordinates, so its centre is mapped from there for the global position.
  QHelpEvent help(QEvent::ToolTip, rect.center(), view->viewport()->mapToGlobal(rect.center()));
  QApplication::sendEvent(view->viewport(), &help);
  return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
}

TEST_F(Desktop, ARowCutAtTheListsEdgeShowsItsWholeTextAsATooltip) {
  const std::string longRow = "PXL_20240612_183512345.MP.jpg and more of a very long name";
  // A.JPG sorts before the long name, so they are rows 0 and 1 whether or not the list sorts.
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
  // The list may lay out its rows late, so the scroll range is read only after pending events have
  // run.
  uitest::PumpUntilIdle();
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << "short rows need no scrolling";

  const std::string longRow = "PXL_20240612_183512345_NIGHT_SIGHT.MP.jpg";
  SendDlgItemMessage(hWide, 101, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(longRow.c_str()));
  uitest::PumpUntilIdle();
  const int needed = view->fontMetrics().horizontalAdvance(QString::fromStdString(longRow));
  EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
  // The maximum is the width hidden beyond the viewport, so their sum is the width that can be
  // reached. A 300 pixel row in a 100 pixel viewport needs a maximum of at least 200.
  EXPECT_GE(view->horizontalScrollBar()->maximum() + view->viewport()->width(), needed);

  // The kTestDialog list has no horizontal scroll bar: it never scrolls sideways.
  SendDlgItemMessage(hDlg, 105, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(longRow.c_str()));
  uitest::PumpUntilIdle();
  EXPECT_EQ(static_cast<QListView*>(Widget(105))->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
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
    // contains also holds for equal rectangles, so this check is what shows the ring to be larger.
    EXPECT_NE(ring->geometry(), Widget(id)->geometry()) << "control " << id;
  }
  // Its colour is the palette's highlight, whatever the theme, painted on the band only.
  SetFocus(GetDlgItem(hDlg, 2));
  uitest::PumpUntilIdle();
  const QImage band = ring->grab().toImage();
  // Column 0 at half height lies on the left band, clear of the corners. Naming the Active group
  // keeps the expected colour independent of whether the window is active.
  EXPECT_EQ(band.pixelColor(0, band.height() / 2), ring->palette().color(QPalette::Active, QPalette::Highlight));
}

// A null note removes the old one, which then reads as an empty string. A dialog's handle is
// refused.
TEST_F(Desktop, AWindowNoteIsKeptAndRemoved) {
  EXPECT_TRUE(SetWindowNote(owner, "Catalogue: /home/ann/tavro\n22 entries"));
  EXPECT_EQ(user_internal::WindowNote(owner), "Catalogue: /home/ann/tavro\n22 entries");
  EXPECT_TRUE(SetWindowNote(owner, nullptr));
  EXPECT_EQ(user_internal::WindowNote(owner), "");
  EXPECT_FALSE(SetWindowNote(hDlg, "not a top-level window"));
}

}  // namespace
}  // namespace usertest
