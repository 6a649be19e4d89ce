// The services around the windows: message boxes, help, cursors, the one-copy lock.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/user/internal/icons.h"
#include "tests/platform/user/user_fixture.h"
#include "tests/support/temp_home.h"

namespace usertest {
namespace {

class Services : public UserTest {};

TEST_F(Services, TheWindowMessageBoxIsModalWithCaptionIconAndOneOk) {
  HWND hwnd = MakeTestWindow();
  ShowWindow(hwnd, SW_SHOWNORMAL);
  // The values are copied out of the box because it is looked at while it runs and checked after
  // it has gone.
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = -1;
  bool modal = false;
  QWidget* parent = nullptr;
  // ShowWindowMessageBox does not return until the box is answered, so the timer is set first. It
  // fires in the event loop that the box runs.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = static_cast<int>(box->buttons().size());
    modal = box->isModal();
    parent = box->parentWidget();
    // The click comes last: it ends the box and lets the call below return IDOK.
    box->button(QMessageBox::Ok)->click();
  });
  int answer = ShowWindowMessageBox(MessageBoxCall{hwnd, "INF021 drive does not exist ", "TavroLin", MB_OK | MB_ICONINFORMATION});
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(title, "TavroLin");
  // The blank at the end of the text must come through untrimmed.
  EXPECT_EQ(text, "INF021 drive does not exist ");
  EXPECT_EQ(icon, QMessageBox::Information);
  EXPECT_EQ(buttons, 1);
  EXPECT_TRUE(modal);
  EXPECT_NE(parent, nullptr);
}

TEST_F(Services, HelpGoesToTheInstalledEngine) {
  EXPECT_FALSE(WinHelp(0, "zekhelp.hlp", HELP_CONTENTS, 0));  // no engine
  {
    // The recorder is the engine for as long as it lives. When the block ends it is gone, and
    // WinHelp returns FALSE as before.
    uitest::HelpRecorder help;
    char keyword[] = "ADD";
    EXPECT_TRUE(WinHelp(7, "C:\\tavro\\zekhelp.hlp", HELP_KEY, reinterpret_cast<std::uintptr_t>(keyword)));
    keyword[0] = 'X';  // the recorder kept a copy
    EXPECT_TRUE(WinHelp(7, "C:\\tavro\\zekhelp.hlp", HELP_QUIT, 0));
    ASSERT_EQ(help.calls().size(), 2u);
    EXPECT_EQ(help.calls()[0].owner, 7);
    EXPECT_EQ(help.calls()[0].file, "C:\\tavro\\zekhelp.hlp");
    EXPECT_EQ(help.calls()[0].command, HELP_KEY);
    EXPECT_EQ(help.calls()[0].keyword, "ADD");
    EXPECT_EQ(help.calls()[1].command, HELP_QUIT);
    // HELP_QUIT brings no keyword, so its data is not recorded as one.
    EXPECT_EQ(help.calls()[1].keyword, "");
  }
  EXPECT_FALSE(WinHelp(0, "zekhelp.hlp", HELP_CONTENTS, 0));
}

TEST_F(Services, TheWaitCursorCoversTheProgramUntilTheOldOneIsBack) {
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  HCURSOR wait = LoadCursor(0, IDC_WAIT);
  EXPECT_NE(arrow, 0);
  EXPECT_NE(wait, arrow);
  EXPECT_EQ(LoadCursor(0, IDC_WAIT), wait);
  // The predefined cursors are found under instance 0 and not under a program's own instance.
  EXPECT_EQ(LoadCursor(1, IDC_WAIT), 0);
  EXPECT_EQ(GetCursor(), arrow);
  HCURSOR saved = SetCursor(wait);
  EXPECT_EQ(saved, arrow);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  EXPECT_EQ(SetCursor(wait), wait);  // twice: still one override
  // SetCursor returns the cursor it replaced. Qt stacks override cursors, so had the second wait
  // added another, this one call would not have brought the arrow back.
  EXPECT_EQ(SetCursor(saved), wait);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Each SetCursor is recorded, also the one that changed nothing.
  EXPECT_EQ(uitest::CursorsSet(), (std::vector<HCURSOR>{wait, wait, arrow}));
}

TEST_F(Services, IconsAreFoundByNameAndPaintedFromTheirPalette) {
  // The icon's data is static so that it lives on for as long as the registered icon may be used.
  static const COLORREF kPalette[] = {RGB(0, 0, 0), RGB(255, 0, 0)};
  // A digit is an index into the palette and a dot is a transparent pixel: "01." is black, red,
  // clear. The pixel at (2, 1) is the dot of the second row.
  static const char* const kRows[] = {"01.", "10."};
  static const IconImage kIcon = {"testicon", 3, 2, kPalette, kRows};
  RegisterIcon(kIcon);
  HICON icon = LoadIcon(kProgramInstance, "TESTICON");
  EXPECT_NE(icon, 0);
  EXPECT_EQ(LoadIcon(kProgramInstance, "testicon"), icon);
  EXPECT_EQ(LoadIcon(kProgramInstance, "nosuchicon"), 0);
  EXPECT_NE(LoadIcon(0, IDI_APPLICATION), 0);
  QImage image = user_internal::ImageOf(kIcon);
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(1, 0), qRgb(255, 0, 0));
  EXPECT_EQ(qAlpha(image.pixel(2, 1)), 0);
}

TEST_F(Services, ASecondCopyFindsTheLockTaken) {
  TempHome home;
  {
    InstanceLock first;
    EXPECT_TRUE(first.held());
    EXPECT_FALSE(first.otherCopyRunning());
    InstanceLock second;
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.otherCopyRunning());
    // A lambda without captures cannot reach an ordinary local but can write to a static one.
    static HINSTANCE seenPrevious;
    seenPrevious = 0xFFFF;
    char name[] = "tavrolin";
    char* argv[] = {name, nullptr};
    // The first lock is still held in this block, so the program started here counts as a second
    // copy and is given a previous instance.
    EXPECT_EQ(RunWinMain(1, argv, [](HINSTANCE, HINSTANCE previous, LPSTR, int) {
                seenPrevious = previous;
                return 0;
              }),
              0);
    EXPECT_EQ(seenPrevious, kProgramInstance);
  }
  InstanceLock again;  // the first copy has ended
  EXPECT_TRUE(again.held());
}

}  // namespace
}  // namespace usertest
