// The result box as drawn: its fill, its outline and its nine characters, read back from what the
// layer keeps, and still on screen after the dialog was covered or resized.

#include <string>
#include <vector>

#include "app/matchlist.h"
#include "platform/user/dialog.h"
#include "platform/user/gdi.h"
#include "platform/user/window.h"
#include "resources/ui/findbox.h"
#include "tests/app/dialog_fixture.h"

namespace {

class ResultBoxTest : public MatchDialogTest {};

TEST_F(ResultBoxTest, IsFilledOutlinedAndLabelledInBlack) {
  MakeCatalogue({"SUNSET"});
  OpenFind();
  struct Case {
    COLORREF colour;
    const char (*text)[10];
  } cases[] = {
      {kFoundColour, &kFoundText},
      {kNotFoundColour, &kNotFoundText},
      {kFoundColour, &kDeletedText},
      {kClearedColour, &kClearedText},
  };
  const HWND hBox = Item(kResultBoxId);
  RECT client;
  GetClientRect(hBox, &client);
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.text);
    ShowResult(hDlg, c.colour, *c.text);
    // Each painting covers the whole box, so only the last one is kept.
    const std::vector<DrawOp> ops = RetainedDrawing(hBox);
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].kind, DrawOp::Kind::Rectangle);
    EXPECT_EQ(ops[0].rect.left, client.left);
    EXPECT_EQ(ops[0].rect.top, client.top);
    EXPECT_EQ(ops[0].rect.right, client.right);
    EXPECT_EQ(ops[0].rect.bottom, client.bottom);
    EXPECT_EQ(ops[0].fill, c.colour);
    EXPECT_TRUE(ops[0].filled);
    EXPECT_TRUE(ops[0].outlined);
    EXPECT_EQ(ops[0].pen, RGB(0, 0, 0));
    EXPECT_EQ(ops[1].kind, DrawOp::Kind::Text);
    EXPECT_EQ(ops[1].text, *c.text);
    EXPECT_EQ(ops[1].format, DT_CENTER);
    EXPECT_EQ(ops[1].bkMode, TRANSPARENT);
    EXPECT_EQ(ops[1].textColour, RGB(0, 0, 0));
  }
}

TEST_F(ResultBoxTest, StaysOnScreenWhenTheDialogIsCoveredOrResized) {
  MakeCatalogue({"SUNSET"});
  OpenFind();
  const HWND hBox = Item(kResultBoxId);
  ShowResult(hDlg, kNotFoundColour, kNotFoundText);
  RECT client;
  GetClientRect(hBox, &client);
  // A pixel of the fill below the text, and one of the outline.
  const int x = client.right / 2;
  const int y = client.bottom - 2;
  ASSERT_EQ(uitest::PixelAt(hBox, x, y), kNotFoundColour);
  EXPECT_EQ(uitest::PixelAt(hBox, 0, client.bottom / 2), RGB(0, 0, 0));

  ShowWindow(hDlg, SW_HIDE);
  ShowWindow(hDlg, SW_SHOW);
  EXPECT_EQ(uitest::PixelAt(hBox, x, y), kNotFoundColour);

  RECT frame;
  GetWindowRect(hDlg, &frame);
  SetWindowPos(hDlg, 0, 0, 0, frame.right - frame.left + 40, frame.bottom - frame.top + 30, SWP_NOMOVE | SWP_NOZORDER);
  uitest::PumpUntilIdle();
  EXPECT_EQ(uitest::PixelAt(hBox, x, y), kNotFoundColour);
}

}  // namespace
