// Drawing on a control through a drawing context, kept and painted again on every repaint.

#include "tests/platform/user/user_fixture.h"

namespace usertest {
namespace {

class Drawing : public UserTest {
 protected:
  void SetUp() override {
    hDlg = uitest::OpenDialogIndirect(kTestDialog, 0, RecordingDialogProc);
    ASSERT_NE(hDlg, 0);
    box = GetDlgItem(hDlg, 106);  // a centred static, 40 by 12 units
  }

  // The result box's painting, step by step as the dialogs do it.
  void Paint(COLORREF colour, const char* text) {
    HDC dc = GetDC(box);
    RECT rect;
    GetClientRect(box, &rect);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ previous = SelectObject(dc, brush);
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text, 9, &rect, DT_CENTER);
    SelectObject(dc, previous);
    DeleteObject(brush);
    ReleaseDC(box, dc);
  }

  HWND hDlg = 0;
  HWND box = 0;
};

TEST_F(Drawing, WhatIsDrawnIsKeptAndReadBack) {
  Paint(RGB(0, 255, 0), "was found");
  std::vector<DrawOp> ops = RetainedDrawing(box);
  ASSERT_EQ(ops.size(), 2u);
  RECT client;
  GetClientRect(box, &client);
  EXPECT_EQ(ops[0].kind, DrawOp::Kind::Rectangle);
  EXPECT_EQ(ops[0].fill, RGB(0, 255, 0));
  EXPECT_TRUE(ops[0].outlined);
  EXPECT_EQ(ops[0].pen, RGB(0, 0, 0));
  EXPECT_EQ(ops[0].rect.right, client.right);
  EXPECT_EQ(ops[1].kind, DrawOp::Kind::Text);
  EXPECT_EQ(ops[1].text, "was found");
  EXPECT_EQ(ops[1].format, DT_CENTER);
  EXPECT_EQ(ops[1].bkMode, TRANSPARENT);
  EXPECT_EQ(ops[1].textColour, RGB(0, 0, 0));
}

TEST_F(Drawing, TheDrawingSurvivesRepaintsAndANewBoxReplacesTheOld) {
  Paint(RGB(255, 0, 0), "not found");
  RECT client;
  GetClientRect(box, &client);
  // Each PixelAt paints the control afresh, as uncovering it would.
  EXPECT_EQ(uitest::PixelAt(box, 0, 0), RGB(0, 0, 0));               // the outline
  EXPECT_EQ(uitest::PixelAt(box, client.right - 1, client.bottom - 1), RGB(0, 0, 0));
  EXPECT_EQ(uitest::PixelAt(box, 2, client.bottom - 2), RGB(255, 0, 0));  // the fill
  ShowWindow(box, SW_HIDE);
  ShowWindow(box, SW_SHOW);
  EXPECT_EQ(uitest::PixelAt(box, 2, client.bottom - 2), RGB(255, 0, 0));
  // Some of the text is drawn black over the fill.
  bool black = false;
  for (int x = 1; x < client.right - 1 && !black; ++x) {
    for (int y = 1; y < client.bottom - 1 && !black; ++y) black = uitest::PixelAt(box, x, y) == RGB(0, 0, 0);
  }
  EXPECT_TRUE(black);
  for (int i = 0; i < 50; ++i) Paint(RGB(255, 255, 255), "         ");
  EXPECT_EQ(RetainedDrawing(box).size(), 2u);  // a whole-box rectangle hides what came before
  EXPECT_EQ(uitest::PixelAt(box, 2, client.bottom - 2), RGB(255, 255, 255));
}

TEST_F(Drawing, CentredTextCountsItsTrailingBlanks) {
  // "deleted  " is centred as nine characters, so its ink stands left of the box's centre.
  Paint(RGB(0, 255, 0), "deleted  ");
  RECT client;
  GetClientRect(box, &client);
  int left = client.right, right = 0;
  for (int x = 1; x < client.right - 1; ++x) {
    for (int y = 1; y < client.bottom - 1; ++y) {
      if (uitest::PixelAt(box, x, y) != RGB(0, 255, 0)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  ASSERT_LT(left, right);
  EXPECT_LT(left - 1, client.right - 1 - right);
}

TEST_F(Drawing, ObjectsAndContexts) {
  HDC dc = GetDC(box);
  ASSERT_NE(dc, 0);
  HGDIOBJ white = GetStockObject(WHITE_BRUSH);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  EXPECT_EQ(SelectObject(dc, red), white);  // the default brush
  EXPECT_EQ(SelectObject(dc, white), red);
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_FALSE(DeleteObject(white));
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_FALSE(DeleteObject(red));
  EXPECT_EQ(ReleaseDC(box, dc), 1);
  EXPECT_EQ(ReleaseDC(box, dc), 0);
  EXPECT_FALSE(Rectangle(dc, 0, 0, 1, 1));
  EXPECT_EQ(GetDC(0), 0);
  // A window's drawing goes with the window.
  Paint(RGB(0, 0, 255), "x        ");
  DestroyWindow(hDlg);
  EXPECT_TRUE(RetainedDrawing(box).empty());
}

}  // namespace
}  // namespace usertest
