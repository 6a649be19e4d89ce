/*
 * Parses the text of a help file into topics made of keywords and blocks. ParseHelpFile runs a
 * Reader, which checks the first line, feeds the other lines in order to readLine, and checks the
 * links last. Parsing stops at the first error, so a result carries either a file or one message
 * with its line. The Reader works on views into the caller's text, but what it stores in topics
 * and messages is copied. SplitHelpLinks serves the link check and can also be called on its own.
 */
#include "platform/user/helpfile.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsIdCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool IsId(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id) {
    if (!IsIdCharacter(c)) return false;
  }
  return true;
}

// Splits "word rest of line" at its first blank; the rest is trimmed.
std::pair<std::string_view, std::string_view> FirstWord(std::string_view text) {
  text = Trim(text);
  std::size_t blank = 0;
  while (blank < text.size() && !IsBlank(text[blank])) ++blank;
  // With no blank in the text, blank equals its size and the rest is empty. "intro Getting
  // started" gives "intro" and "Getting started".
  return {text.substr(0, blank), Trim(text.substr(blank))};
}

// Reads the lines of a help file into topics; links are checked once every topic is known, so a
// topic may link to one further down.
class Reader {
 public:
  HelpFileRead read(std::string_view text) {
    std::vector<std::string_view> lines = SplitLines(text);
    if (lines.empty() || lines[0] != kHelpFileMagic) {
      return Fail(1, "the first line is not \"" + std::string(kHelpFileMagic) + "\"");
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (!readLine(lines[i], static_cast<int>(i) + 1)) return std::move(result_);
    }
    // Reported at the last line, since the whole file had to be read to know it.
    if (file_.topics.empty()) return Fail(static_cast<int>(lines.size()), "the file has no @topic");
    if (!checkLinks()) return std::move(result_);
    // The file is moved into the result only here, after every check, so a failed read does not
    // hand out half a file.
    result_.file = std::move(file_);
    return std::move(result_);
  }

 private:
  // Says where a block with possible links began. It holds indexes, not pointers, because both
  // vectors may move their elements as they grow.
  struct BlockLine {
    std::size_t topic;
    std::size_t block;
    int line;
  };

  static std::vector<std::string_view> SplitLines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark from an editor
    std::vector<std::string_view> lines;
    while (!text.empty()) {
      std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      if (line.ends_with('\r')) line.remove_suffix(1);
      lines.push_back(line);
      // The last line may lack its newline. Text that ends in one gains no empty line after it:
      // "a\nb\n" gives two lines.
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
    return lines;
  }

  HelpFileRead Fail(int line, std::string what) {
    result_.file.reset();
    result_.errorLine = line;
    result_.error = std::move(what);
    return std::move(result_);
  }

  // Returns false so that a check can record its error and stop in one statement; read then
  // returns result_ as it stands.
  bool fail(int line, std::string what) {
    result_.errorLine = line;
    result_.error = std::move(what);
    return false;
  }

  bool readLine(std::string_view line, int number) {
    // Tested first and without touching open_, so a comment line in the middle of a paragraph does
    // not split it.
    if (line.starts_with('#')) return true;
    if (line.starts_with('@')) {
      open_ = nullptr;
      return readDirective(line, number);
    }
    // Must come before the test for four spaces, or a line of blanks would become a preformatted
    // block instead of ending the open one.
    if (Trim(line).empty()) {
      open_ = nullptr;
      return true;
    }
    if (file_.topics.empty()) return fail(number, "text before the first @topic");
    HelpTopic& topic = file_.topics.back();

    if (line.starts_with("    ")) {
      open_ = nullptr;
      // Gets no entry in blockLines_, so brackets in preformatted text are not checked as links.
      topic.blocks.push_back({HelpBlock::Kind::Preformatted, std::string(line.substr(4))});
      return true;
    }
    if (line.starts_with("- ")) {
      startBlock(topic, HelpBlock::Kind::Item, Trim(line.substr(2)), number);
      return true;
    }
    // An item goes on only with an indented line: after "- one", the line "  two" makes "one two",
    // while "two" starts a paragraph. Four spaces do not get this far, as they mean preformatted
    // text.
    bool continuesItem = open_ && open_->kind == HelpBlock::Kind::Item && line.starts_with("  ");
    if (open_ && (open_->kind == HelpBlock::Kind::Paragraph || continuesItem)) {
      open_->text += ' ';
      open_->text += Trim(line);
      return true;
    }
    startBlock(topic, HelpBlock::Kind::Paragraph, Trim(line), number);
    return true;
  }

  void startBlock(HelpTopic& topic, HelpBlock::Kind kind, std::string_view text, int number) {
    topic.blocks.push_back({kind, std::string(text)});
    // Points into a vector that may move when it grows. This holds because each later push into
    // blocks first clears open_ or sets it again right after.
    open_ = &topic.blocks.back();
    blockLines_.push_back({file_.topics.size() - 1, topic.blocks.size() - 1, number});
  }

  bool readDirective(std::string_view line, int number) {
    auto [directive, rest] = FirstWord(line);
    if (directive == "@topic") {
      auto [id, title] = FirstWord(rest);
      if (!IsId(id)) return fail(number, "@topic needs an id of letters, digits, \"-\" and \"_\"");
      if (title.empty()) return fail(number, "@topic " + std::string(id) + " needs a title");
      // Ids are compared without regard to case, so "Intro" and "intro" clash.
      if (file_.findTopic(id)) return fail(number, "a second topic with the id " + std::string(id));
      file_.topics.push_back({std::string(id), std::string(title), {}, {}});
      return true;
    }
    if (directive == "@keyword") {
      if (file_.topics.empty()) return fail(number, "@keyword before the first @topic");
      if (rest.empty()) return fail(number, "@keyword needs a keyword");
      // The search takes in the current topic too, so a keyword can stand once in the whole file,
      // in any case. The rest of the line is one keyword, inner blanks included.
      if (file_.findKeyword(rest)) return fail(number, "the keyword " + std::string(rest) + " is on another topic");
      file_.topics.back().keywords.emplace_back(rest);
      return true;
    }
    return fail(number, "unknown directive " + std::string(directive));
  }

  bool checkLinks() {
    for (const BlockLine& at : blockLines_) {
      const HelpBlock& block = file_.topics[at.topic].blocks[at.block];
      std::optional<std::vector<HelpSpan>> spans = SplitHelpLinks(block.text);
      // Works on the joined text, so a link may run over a line break within its block. An error
      // is reported at the line where the block began.
      if (!spans) return fail(at.line, "a link without its closing \"]]\", or without an id");
      for (const HelpSpan& span : *spans) {
        // Plain text has an empty target and is passed over.
        if (!span.target.empty() && !file_.findTopic(span.target)) {
          return fail(at.line, "a link to " + span.target + ", which is no topic");
        }
      }
    }
    return true;
  }

  HelpFile file_;
  HelpFileRead result_;
  HelpBlock* open_ = nullptr;  // the paragraph or item that further lines continue
  std::vector<BlockLine> blockLines_;
};

}  // namespace

const HelpTopic* HelpFile::findTopic(std::string_view id) const {
  for (const HelpTopic& topic : topics) {
    if (SameWord(topic.id, id)) return &topic;
  }
  return nullptr;
}

const HelpTopic* HelpFile::findKeyword(std::string_view keyword) const {
  for (const HelpTopic& topic : topics) {
    for (const std::string& own : topic.keywords) {
      if (SameWord(own, keyword)) return &topic;
    }
  }
  return nullptr;
}

HelpFileRead ParseHelpFile(std::string_view text) { return Reader().read(text); }

HelpFileRead ReadHelpFile(const std::string& hostPath) {
  // Binary mode keeps the bytes as they are; SplitLines takes off the carriage returns.
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream all;
  // An empty file ends up here too, because inserting no characters sets the stream's failbit.
  if (!in || !(all << in.rdbuf()) || in.bad()) {
    HelpFileRead failed;
    failed.error = "the file cannot be read";
    return failed;
  }
  return ParseHelpFile(all.str());
}

// "See [[intro|the start]]." gives "See " with no target, "the start" with target "intro", and "."
// with no target. A "]]" with no "[[" before it stays plain text.
std::optional<std::vector<HelpSpan>> SplitHelpLinks(std::string_view text) {
  std::vector<HelpSpan> spans;
  auto addPlain = [&spans](std::string_view plain) {
    if (plain.empty()) return;
    if (!spans.empty() && spans.back().target.empty()) {
      spans.back().text += plain;
    } else {
      spans.push_back({std::string(plain), ""});
    }
  };
  while (!text.empty()) {
    std::size_t open = text.find("[[");
    if (open == std::string_view::npos) {
      addPlain(text);
      break;
    }
    addPlain(text.substr(0, open));
    std::size_t close = text.find("]]", open + 2);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view inner = text.substr(open + 2, close - open - 2);
    std::size_t bar = inner.find('|');
    std::string_view id = Trim(inner.substr(0, bar));
    // Without a bar the shown text stays empty, leaving the caller to choose what to display. Only
    // the first bar divides, so "a|b|c" shows "b|c".
    std::string_view shown = bar == std::string_view::npos ? std::string_view() : Trim(inner.substr(bar + 1));
    if (id.empty()) return std::nullopt;
    spans.push_back({std::string(shown), std::string(id)});
    text.remove_prefix(close + 2);
  }
  return spans;
}
