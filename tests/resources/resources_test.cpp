// The resources as the program is built with them: the menu's texts and commands, the accelerators,
// the two templates' texts (trailing blanks are part of them, and editors like to strip them) and
// the icon, which must be the picture of the XPM file the desktop icon is drawn from.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstring>
#include <string>

#include "platform/user/user.h"
#include "resources/ui/aboutbox.h"
#include "resources/ui/reseqbox.h"
#include "resources/ui/tavricon.h"
#include "resources/ui/uiresources.h"
#include "resources/ui/zekmenu.h"

namespace {

#include "resources/ui/tavricon.xpm"

// The text is held as a std::string so that the defaulted comparison goes by characters, not by
// the address of a literal.
struct MenuLine {
  std::string text;
  UINT id;
  bool operator==(const MenuLine&) const = default;
};

// gtest prints the elements of a mismatching vector with this. It has to stand in the same
// namespace as MenuLine, or argument-dependent lookup would not find it.
std::ostream& operator<<(std::ostream& out, const MenuLine& line) { return out << line.text << " " << line.id; }

// Flattens the menu into two lists: the bar from left to right, and the commands of all popups
// pooled in order. Because they are pooled, a command in any popup other than Help's would also
// show up as a mismatch.
TEST(ZekmenuTest, MenuBarItemsAndTheirCommands) {
  std::vector<MenuLine> bar, popup;
  for (const MenuBarItem& item : ZEKMENU.items) {
    // An item with a popup is entered as 0 whatever id it carries, so the list alone says nothing
    // about that id. The check on Help below looks at the real one.
    bar.push_back({item.text, item.popup.empty() ? item.id : 0});
    for (const MenuCommand& command : item.popup) popup.push_back({command.text, command.id});
  }
  // The program's own menu as it always was, and the Check Card dialog's item after it.
  EXPECT_EQ(bar, (std::vector<MenuLine>{{"&Search", 10}, {"&ADD", 5}, {"&Delete", 2}, {"E&xit", 4},
                                        {"S&pecial", 6}, {"&Help", 0}, {"Check &Card...", 30}}));
  // Help is the last but one because Check Card follows it: of seven items, index 5.
  const MenuBarItem& help = ZEKMENU.items[ZEKMENU.items.size() - 2];
  EXPECT_TRUE(help.id == 0 && !help.popup.empty());
  EXPECT_EQ(popup, (std::vector<MenuLine>{{"&Help...", 20}, {"&ABOUT TAVROLIN...", 21}}));
}

TEST(ZekmenuTest, FourCharacterCodeAccelerators) {
  struct Entry {
    BYTE flags;
    WORD key;
    WORD cmd;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries;
  // A control character is the letter's place in the alphabet, so Ctrl+X is 24. The third number
  // is the id of a menu bar item: 24 sends 4, which is E&xit. The order of the entries counts too.
  for (const AccelEntry& entry : ZEKMENU_ACCEL.entries) entries.push_back({entry.flags, entry.key, entry.cmd});
  // Ctrl+A, Ctrl+D, Ctrl+X and Ctrl+F as the control characters they produce, with no flags.
  EXPECT_EQ(entries, (std::vector<Entry>{{0, 1, 5}, {0, 4, 2}, {0, 24, 4}, {0, 6, 10}}));
}

// Gathers the texts of the static controls in template order and passes over buttons and other
// controls, so both dialog tests can compare their wording as one list.
std::vector<std::string> StaticTexts(const DialogTemplate& dialog) {
  std::vector<std::string> texts;
  for (const DialogItem& item : dialog.items) {
    if (item.control == ControlClass::Static) texts.push_back(item.text);
  }
  return texts;
}

TEST(ReseqBoxTest, TenLinesOfThirtyNineCharacters) {
  const std::vector<std::string> lines = StaticTexts(RESEQBOX);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "This function is provided to allow you ",
                       "to resequence the database file. This  ",
                       "procedure will speed up the initial    ",
                       "sort process that takes place when the ",
                       "Tavrolin program starts up. It is not  ",
                       "necessary to do this often.  In case of",
                       "a catastrophic event (running out of   ",
                       "space, etc) see the help topic dealing ",
                       "with the Resequence topic before you   ",
                       "rerun this function.                   ",
                   }));
  // Shorter lines are padded with blanks: "rerun this function." has 20 characters and needs 19
  // blanks after it.
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 39u) << "\"" << line << "\"";
  // The first line stands at 26 and each next one 14 lower, which puts the tenth at 26 + 9 * 14 =
  // 152. Only static items move y on, so the buttons do not disturb the count.
  int y = 26;
  for (const DialogItem& item : RESEQBOX.items) {
    if (item.control != ControlClass::Static) continue;
    EXPECT_EQ(item.id, -1);
    EXPECT_EQ(item.y, y);
    y += 14;
  }
}

TEST(ReseqBoxTest, TitleBarWithoutSystemMenuAndItsButtons) {
  // Compared as a whole, not bit by bit, so any further style, WS_SYSMENU included, fails the
  // test.
  EXPECT_EQ(RESEQBOX.style, WS_POPUP | WS_CAPTION);
  EXPECT_STREQ(RESEQBOX.caption, "");
  EXPECT_EQ(RESEQBOX.cx, 200);
  EXPECT_EQ(RESEQBOX.cy, 188);
  // The ten text lines take indices 0 to 9, so the buttons are found at 10 and 11 only while they
  // follow the text in the template.
  const DialogItem& proceed = RESEQBOX.items[10];
  const DialogItem& exit = RESEQBOX.items[11];
  EXPECT_EQ(proceed.id, IDOK);
  EXPECT_STREQ(proceed.text, "Proceed");
  EXPECT_TRUE(proceed.style & BS_DEFPUSHBUTTON);
  EXPECT_EQ(exit.id, IDCANCEL);
  EXPECT_STREQ(exit.text, "Exit");
  EXPECT_FALSE(exit.style & BS_DEFPUSHBUTTON);
}

TEST(AboutBoxTest, NameVersionMakerAndContact) {
  EXPECT_EQ(StaticTexts(ABOUTBOX), (std::vector<std::string>{"Tavrolin", "History Archive Manager",
                                                             "Version 1.7 Mar 6 1996.", "Tavrolin Project",
                                                             "Contact: tavrolin@example.org"}));
  // WS_CAPTION is made of two bits, border and dialog frame; a result of zero means that neither
  // is set.
  EXPECT_EQ(ABOUTBOX.style & WS_CAPTION, 0u);
  // Every item, the button included, starts at the left edge and is as wide as the dialog.
  for (const DialogItem& item : ABOUTBOX.items) {
    EXPECT_EQ(item.x, 0);
    EXPECT_EQ(item.cx, ABOUTBOX.cx);
  }
  EXPECT_EQ(ABOUTBOX.items.back().id, IDOK);
  EXPECT_STREQ(ABOUTBOX.items.back().text, "Exit");
}

// The window's icon and the desktop's (drawn by Qt from the XPM) are the same picture.
TEST(TavriconTest, IsTheXpmPictureIn16ColoursWithATransparentBackground) {
  QImage xpm(tavricon_xpm);
  // QImage is null when it cannot parse the XPM. This and the size checks are ASSERTs because the
  // loops below index both pictures up to 31.
  ASSERT_FALSE(xpm.isNull());
  ASSERT_EQ(TAVRICON.width, 32);
  ASSERT_EQ(TAVRICON.height, 32);
  ASSERT_EQ(TAVRICON.rows.size(), 32u);
  // A pixel's key is a single hex digit, so no more than 16 colours can be addressed.
  EXPECT_LE(TAVRICON.palette.size(), 16u);
  ASSERT_EQ(xpm.width(), 32);
  ASSERT_EQ(xpm.height(), 32);
  int transparent = 0;
  for (int y = 0; y < 32; ++y) {
    ASSERT_EQ(std::strlen(TAVRICON.rows[y]), 32u) << "row " << y;
    for (int x = 0; x < 32; ++x) {
      char key = TAVRICON.rows[y][x];
      QColor drawn = xpm.pixelColor(x, y);
      if (key == '.') {
        ++transparent;
        EXPECT_EQ(drawn.alpha(), 0) << x << "," << y;
        continue;
      }
      // The key's position is its palette index: 'a' gives 10. A character that is no lower-case
      // hex digit gives npos, the largest size_t, and so fails the next check before the palette
      // is indexed.
      std::size_t k = std::string("0123456789abcdef").find(key);
      ASSERT_LT(k, TAVRICON.palette.size()) << "key " << key;
      COLORREF colour = TAVRICON.palette[k];
      EXPECT_EQ(drawn.alpha(), 255);
      EXPECT_EQ(RGB(drawn.red(), drawn.green(), drawn.blue()), colour) << x << "," << y;
    }
  }
  // Without at least one '.' the transparent branch would never have been tested.
  EXPECT_GT(transparent, 0);
}

// Registration comes first, as the lookups go by name. Comparing addresses shows that the very
// objects tested above are returned; for the other three dialogs it is enough that something is
// found.
TEST(UiResourcesTest, AreFoundByTheNamesTheProgramAsksFor) {
  RegisterUiResources();
  EXPECT_EQ(FindMenuTemplate("zekmenu"), &ZEKMENU);
  EXPECT_EQ(FindAcceleratorTable("zekmenu"), &ZEKMENU_ACCEL);
  EXPECT_EQ(FindIconImage("tavricon"), &TAVRICON);
  EXPECT_EQ(FindDialogTemplate("ReseqBox"), &RESEQBOX);
  EXPECT_EQ(FindDialogTemplate("AboutBox"), &ABOUTBOX);
  for (const char* other : {"SelectBox", "FindBox", "DeletBox"}) EXPECT_NE(FindDialogTemplate(other), nullptr) << other;
}

}  // namespace
