// The help engine behind WinHelp: which topic each call shows, HELP_QUIT, and the engine's own box
// for a help file it cannot use.

#include <QApplication>
#include <QDialog>
#include <QWindow>
#include <cstdint>

#include "platform/user/helpengine.h"
#include "platform/user/helpwindow.h"
#include "platform/user/winhelp.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_home.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

constexpr const char* kHelpFile = "C:\\tavro\\zekhelp.hlp";

std::string ShippedHelp() {
  std::ifstream in(TAVROLIN_HELP_FILE, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Each test gets its own temporary home and its own recorder of message boxes, so help files and
// boxes do not carry over from one test to the next.
class HelpEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { UseHelpEngine(); }
  void TearDown() override {
    // The quit has to go out while the engine is still installed. Once SetHelpService has been
    // given an empty service, WinHelp has no engine to pass it to, and an open window would stay
    // for the next test.
    WinHelp(0, kHelpFile, HELP_QUIT, 0);
    SetHelpService({});
  }

  // The path under the home matches kHelpFile: C:\tavro\zekhelp.hlp is read from
  // tavro/zekhelp.hlp, so the two must change together. A second call replaces the text.
  void InstallHelp(const std::string& text) { home.write("tavro/zekhelp.hlp", text); }

  // HELP_KEY takes the keyword's address as an integer, so the string must live until WinHelp
  // returns.
  static BOOL Key(const char* keyword) {
    return WinHelp(0, kHelpFile, HELP_KEY, reinterpret_cast<std::uintptr_t>(keyword));
  }

  TempHome home;
  MessageRecorder boxes;
};

TEST_F(HelpEngineTest, ContentsShowsTheFirstTopic) {
  InstallHelp(ShippedHelp());
  EXPECT_TRUE(WinHelp(0, kHelpFile, HELP_CONTENTS, 0));
  HelpWindow* window = OpenHelpWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->topicId(), "contents");
  EXPECT_EQ(window->topicTitle(), "Tavrolin Picture History");
  EXPECT_NE(window->plainText().find("picture history"), std::string::npos);
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(HelpEngineTest, KeywordsShowTheirTopics) {
  struct Case {
    const char* keyword;
    const char* topic;
  };
  InstallHelp(ShippedHelp());
  // No quit comes between the cases, so from the second one on the call arrives while the window
  // is already open and must change its topic. DELETE and delete lead to the same topic.
  for (Case c : {Case{"ADD", "add"}, Case{"SEARCH", "search"}, Case{"DELETE", "delete"}, Case{"delete", "delete"},
                 Case{"RESEQUENCE", "resequence"}}) {
    EXPECT_TRUE(Key(c.keyword)) << c.keyword;
    ASSERT_NE(OpenHelpWindow(), nullptr);
    EXPECT_EQ(OpenHelpWindow()->topicId(), c.topic) << c.keyword;
    // An empty note shows that the keyword itself was found. The fallback to the contents leaves a
    // note, as the next test checks.
    EXPECT_EQ(OpenHelpWindow()->note(), "") << c.keyword;
  }
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(HelpEngineTest, AnUnknownKeywordShowsTheContentsAndSaysSo) {
  InstallHelp(ShippedHelp());
  // A keyword that is not found still counts as a success: the call returns TRUE, and the note
  // quotes the keyword inside quotation marks.
  EXPECT_TRUE(Key("PRINT"));
  ASSERT_NE(OpenHelpWindow(), nullptr);
  EXPECT_EQ(OpenHelpWindow()->topicId(), "contents");
  EXPECT_NE(OpenHelpWindow()->note().find("\"PRINT\""), std::string::npos);
}

TEST_F(HelpEngineTest, QuitClosesTheWindowAndIsHarmlessWhenNoneIsOpen) {
  InstallHelp(ShippedHelp());
  EXPECT_TRUE(WinHelp(0, kHelpFile, HELP_QUIT, 0));
  ASSERT_TRUE(Key("ADD"));
  ASSERT_NE(OpenHelpWindow(), nullptr);
  EXPECT_TRUE(WinHelp(0, kHelpFile, HELP_QUIT, 0));
  EXPECT_EQ(OpenHelpWindow(), nullptr);
  // HELP_CONTEXT is a command the engine does not take, so it must return FALSE and must not open
  // the window again.
  EXPECT_FALSE(WinHelp(0, kHelpFile, HELP_CONTEXT, 1)) << "an unknown command did something";
  EXPECT_EQ(OpenHelpWindow(), nullptr);
}

TEST_F(HelpEngineTest, LinksAndBackWalkTheTopics) {
  // Two topics that link to each other are enough to go forward and back.
  InstallHelp("TAVROLIN HELP 1\n@topic contents C\nSee [[add]].\n@topic add Adding\nBack to [[contents]].\n");
  ASSERT_TRUE(WinHelp(0, kHelpFile, HELP_CONTENTS, 0));
  HelpWindow* window = OpenHelpWindow();
  // The contents is the first topic shown, so there is nothing to go back to yet.
  EXPECT_FALSE(window->back());
  // A link without a text of its own shows the title of its target, so [[add]] reads "Adding".
  EXPECT_NE(window->plainText().find("See Adding."), std::string::npos) << window->plainText();
  EXPECT_TRUE(window->followLink("ADD"));
  EXPECT_EQ(window->topicId(), "add");
  // A link that leads nowhere must leave both the topic and the history alone: the one back()
  // below still goes from add to contents.
  EXPECT_FALSE(window->followLink("nosuch"));
  EXPECT_TRUE(window->back());
  EXPECT_EQ(window->topicId(), "contents");
}

// The file is read at every call, so an edit shows at the next press of Help; a file that cannot
// be used gets the engine's own box, and a window already open keeps what it showed.
TEST_F(HelpEngineTest, AFileThatCannotBeUsedGetsTheEnginesOwnBox) {
  // Nothing has been installed yet, so the file is missing. The 7 is there to be found again as
  // the owner of the box.
  EXPECT_FALSE(WinHelp(7, kHelpFile, HELP_CONTENTS, 0));
  EXPECT_EQ(OpenHelpWindow(), nullptr);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].caption, kHelpEngineCaption);
  EXPECT_EQ(boxes.calls()[0].owner, 7);
  EXPECT_NE(boxes.calls()[0].text.find(kHelpFile), std::string::npos) << boxes.calls()[0].text;
  EXPECT_NE(boxes.calls()[0].text.find("tavrolin-setup"), std::string::npos) << boxes.calls()[0].text;

  // In this file ADD is a keyword of the contents topic itself, which is why the window shows
  // "contents" at the end.
  InstallHelp("TAVROLIN HELP 1\n@topic contents C\n@keyword ADD\n");
  ASSERT_TRUE(Key("ADD"));
  // The unknown directive stands on the third line, and the box must name that line.
  InstallHelp("TAVROLIN HELP 1\n@topic contents C\n@bogus\n");
  EXPECT_FALSE(Key("ADD"));
  ASSERT_EQ(boxes.calls().size(), 2u);
  EXPECT_NE(boxes.calls()[1].text.find("line 3"), std::string::npos) << boxes.calls()[1].text;
  ASSERT_NE(OpenHelpWindow(), nullptr);
  EXPECT_EQ(OpenHelpWindow()->topicId(), "contents");
}

// Help asked for from a modal dialog opens over that dialog, so that it takes input while the
// dialog waits.
TEST_F(HelpEngineTest, OpensOverARunningModalDialog) {
  InstallHelp(ShippedHelp());
  QDialog dialog;
  // show() returns at once where exec() would wait, so the dialog is modal while the test goes on
  // making calls.
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
  ASSERT_TRUE(Key("SEARCH"));
  HelpWindow* window = OpenHelpWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  ASSERT_NE(window->windowHandle(), nullptr);
  // An application-modal dialog blocks the program's other windows, but not those whose transient
  // parent it is.
  EXPECT_EQ(window->windowHandle()->transientParent(), dialog.windowHandle());
  // The help window is closed here, not left to TearDown, because the dialog it is tied to is a
  // local that ends with this test.
  WinHelp(0, kHelpFile, HELP_QUIT, 0);
  EXPECT_EQ(OpenHelpWindow(), nullptr);
}

}  // namespace
