// The help file format: what a file becomes, the faults that refuse it, and the program's own help
// file, which must answer every help call the program makes.

#include <gtest/gtest.h>

#include <string>

#include "platform/user/helpfile.h"

namespace {

TEST(HelpFileTest, TopicsKeywordsParagraphsItemsAndPreformattedLines) {
  // The first line ends in CR LF, the others in LF and the last in nothing, so all three endings
  // are read here.
  HelpFileRead read = ParseHelpFile(
      "TAVROLIN HELP 1\r\n"
      "# a comment\n"
      "@topic contents Contents\n"
      "First line\n"
      "  and its continuation.   \n"
      "\n"
      "- an item\n"
      "  going on\n"
      "- another, see [[add|adding]]\n"
      "    C:\\tavro\\compfile.dat\n"
      "Last paragraph.\n"
      "@topic add Adding files\n"
      "@keyword ADD\n"
      "@keyword Add More\n"
      "Text.");
  ASSERT_TRUE(read.file) << read.errorLine << ": " << read.error;
  const HelpFile& file = *read.file;
  ASSERT_EQ(file.topics.size(), 2u);
  EXPECT_EQ(file.contents().id, "contents");
  const auto& blocks = file.contents().blocks;
  // The five blocks are a paragraph, two items, a preformatted line and a paragraph. Two spaces of
  // indent continue an item, while four begin a preformatted block. The last paragraph needs no
  // blank line before it.
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_EQ(blocks[0].kind, HelpBlock::Kind::Paragraph);
  // Continued lines are joined by one space, with the blanks at their ends removed.
  EXPECT_EQ(blocks[0].text, "First line and its continuation.");
  EXPECT_EQ(blocks[1].kind, HelpBlock::Kind::Item);
  EXPECT_EQ(blocks[1].text, "an item going on");
  // Link marks stay in the block's text as written. SplitHelpLinks takes them apart later.
  EXPECT_EQ(blocks[2].text, "another, see [[add|adding]]");
  EXPECT_EQ(blocks[3].kind, HelpBlock::Kind::Preformatted);
  // The four spaces that mark the line are dropped, and the rest is kept as it is.
  EXPECT_EQ(blocks[3].text, "C:\\tavro\\compfile.dat");
  EXPECT_EQ(blocks[4].kind, HelpBlock::Kind::Paragraph);
  EXPECT_EQ(file.topics[1].title, "Adding files");
  EXPECT_EQ(file.topics[1].keywords, (std::vector<std::string>{"ADD", "Add More"}));
}

TEST(HelpFileTest, IdsAndKeywordsAreFoundInAnyCase) {
  HelpFileRead read = ParseHelpFile("TAVROLIN HELP 1\n@topic Top T\n@topic del D\n@keyword DELETE\n");
  ASSERT_TRUE(read.file);
  // The finders return pointers into the file's own topics, so the addresses can be compared. They
  // are good only as long as read.file is.
  EXPECT_EQ(read.file->findKeyword("delete"), &read.file->topics[1]);
  EXPECT_EQ(read.file->findKeyword("DeLeTe"), &read.file->topics[1]);
  EXPECT_EQ(read.file->findTopic("TOP"), &read.file->topics[0]);
  // The whole word has to match: DELETED does not find DELETE, and an empty keyword finds nothing.
  EXPECT_EQ(read.file->findKeyword("DELETED"), nullptr);
  EXPECT_EQ(read.file->findKeyword(""), nullptr);
}

TEST(HelpFileTest, FaultsAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    int line;
  };
  const Case cases[] = {
      {"", 1},
      {"TAVROLIN HELP 2\n@topic a A\n", 1},
      {"Some other file\n", 1},
      {"TAVROLIN HELP 1\n", 1},                                     // no topic at all
      {"TAVROLIN HELP 1\ntext first\n@topic a A\n", 2},
      {"TAVROLIN HELP 1\n@topic a A\n@see b\n", 3},                 // unknown directive
      {"TAVROLIN HELP 1\n@topic a\n", 2},                           // no title
      {"TAVROLIN HELP 1\n@topic a/b Title\n", 2},                   // bad id
      {"TAVROLIN HELP 1\n@topic a A\n@topic A Again\n", 3},         // same id, other case
      {"TAVROLIN HELP 1\n@keyword ADD\n@topic a A\n", 2},
      {"TAVROLIN HELP 1\n@topic a A\n@keyword\n", 3},
      {"TAVROLIN HELP 1\n@topic a A\n@keyword X\n@topic b B\n@keyword x\n", 5},
      {"TAVROLIN HELP 1\n@topic a A\n\nsee [[b]]\n", 4},             // no such topic
      {"TAVROLIN HELP 1\n@topic a A\n- see [[a\n  and on\n", 3},     // unclosed link
      {"TAVROLIN HELP 1\n@topic a A\nsee [[|text]]\n", 3},           // link without id
  };
  for (const Case& c : cases) {
    HelpFileRead read = ParseHelpFile(c.text);
    EXPECT_FALSE(read.file) << c.text;
    EXPECT_EQ(read.errorLine, c.line) << c.text;
    EXPECT_FALSE(read.error.empty()) << c.text;
  }
}

TEST(HelpFileTest, LinksSplitIntoTextAndTargets) {
  auto spans = SplitHelpLinks("See [[add]] and [[ del | the Delete dialog ]].");
  ASSERT_TRUE(spans);
  // Text and links alternate: "See ", add, " and ", del, ".". The links are therefore at 1 and 3.
  ASSERT_EQ(spans->size(), 5u);
  EXPECT_EQ((*spans)[0].text, "See ");
  EXPECT_EQ((*spans)[1].target, "add");
  // An empty text tells the caller that the link gave none, so that the title of the target can be
  // shown instead.
  EXPECT_EQ((*spans)[1].text, "");
  // The blanks around the id and around the text, on both sides of the bar, are trimmed.
  EXPECT_EQ((*spans)[3].target, "del");
  EXPECT_EQ((*spans)[3].text, "the Delete dialog");
  EXPECT_EQ((*spans)[4].text, ".");
  // An opening pair without its closing pair gives no result at all, while single brackets are
  // ordinary text and stay in one span.
  EXPECT_FALSE(SplitHelpLinks("a [[b"));
  EXPECT_EQ(SplitHelpLinks("plain ] [ text")->size(), 1u);
}

TEST(HelpFileTest, AMissingFileCannotBeRead) {
  HelpFileRead read = ReadHelpFile("/nonexistent/zekhelp.hlp");
  EXPECT_FALSE(read.file);
  EXPECT_EQ(read.errorLine, 0);
  EXPECT_FALSE(read.error.empty());
}

// The program's help file answers every call it makes: the contents, the keywords of the three
// dialogs, and the topic the Resequence dialog's texts send the user to, which tells how to recover.
TEST(ShippedHelpFileTest, HasContentsTheDialogKeywordsAndTheResequenceTopic) {
  HelpFileRead read = ReadHelpFile(TAVROLIN_HELP_FILE);
  ASSERT_TRUE(read.file) << "line " << read.errorLine << ": " << read.error;
  const HelpFile& file = *read.file;
  EXPECT_FALSE(file.contents().blocks.empty());
  for (const char* keyword : {"ADD", "SEARCH", "DELETE"}) {
    EXPECT_NE(file.findKeyword(keyword), nullptr) << keyword;
  }
  const HelpTopic* resequence = file.findKeyword("RESEQUENCE");
  ASSERT_NE(resequence, nullptr);
  EXPECT_NE(resequence->title.find("Resequence"), std::string::npos);
  std::string text;
  // The line break between blocks keeps the end of one and the start of the next from making up a
  // phrase together. A phrase such as "Proceed again" must therefore stand within one block,
  // though it may be broken over two source lines, because the parser joins those with a space.
  for (const HelpBlock& block : resequence->blocks) text += block.text + "\n";
  for (const char* needed : {"compfile.tmp", "compfile.dat", "harmless", "Proceed again", "Init Failed"}) {
    EXPECT_NE(text.find(needed), std::string::npos) << needed;
  }
}

}  // namespace
