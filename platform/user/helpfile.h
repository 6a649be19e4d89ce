#pragma once
// The help file of the help engine: a plain UTF-8 text of topics, each with an id, a title, the
// keywords that open it and its text (resources/HELPFORMAT.md describes the format for writers).
//
//   TAVROLIN HELP 1                      the first line, exactly: the format and its version
//   # a comment                          a line starting with "#"; ignored
//   @topic add Adding files              a topic: id (letters, digits, "-", "_"), then its title
//   @keyword ADD                         HELP_KEY with ADD (any case) opens this topic
//   Text, joined into paragraphs;        a blank line ends a paragraph
//   - a list item                        continued by lines indented by two blanks
//       a preformatted line              four blanks: shown as it stands, in a fixed font
//   [[search]] or [[search|the Search dialog]]   a link to a topic, shown as its title or the text
//
// The first topic is the contents topic. Ids and keywords are compared without regard to case of
// A-Z; each names one topic only. Reading stops at the first fault, which names its line.
// Nothing here needs Qt.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct HelpBlock {
  enum class Kind { Paragraph, Item, Preformatted };
  Kind kind;
  std::string text;  // paragraphs and items: their lines joined by one blank, links unresolved
};

struct HelpTopic {
  std::string id;
  std::string title;
  std::vector<std::string> keywords;
  std::vector<HelpBlock> blocks;
};

// A piece of a text: plain text (target empty) or a link to the topic target, shown as text.
struct HelpSpan {
  std::string text;
  std::string target;
};

struct HelpFile {
  std::vector<HelpTopic> topics;  // never empty once read

  // The first topic.
  const HelpTopic& contents() const { return topics.front(); }
  // The topic with that id, or the one carrying that keyword; nullptr when there is none.
  const HelpTopic* findTopic(std::string_view id) const;
  const HelpTopic* findKeyword(std::string_view keyword) const;
};

// The outcome of reading a help file: the file, or the fault and the line it was found on
// (0 when the file itself could not be read).
struct HelpFileRead {
  std::optional<HelpFile> file;
  int errorLine = 0;
  std::string error;
};

// The first line of every help file.
inline constexpr std::string_view kHelpFileMagic = "TAVROLIN HELP 1";

// Reads a help file from its text, or from the host file at hostPath.
HelpFileRead ParseHelpFile(std::string_view text);
HelpFileRead ReadHelpFile(const std::string& hostPath);

// Splits a paragraph's or item's text into plain pieces and links. Returns nothing when a "[["
// has no "]]" or a link has an empty id.
std::optional<std::vector<HelpSpan>> SplitHelpLinks(std::string_view text);
