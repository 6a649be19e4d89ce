/*
 * Parses one line of text as a single JSON object and keeps its members in the order read. Reader
 * goes down the grammar by recursion, its methods sharing one position that moves forward through
 * the text; each parsing step returns a problem or nothing, and the first problem is passed
 * straight up and ends the reading. Strings, integers and booleans are kept, while arrays, objects
 * and other numbers are checked for form but their contents are dropped.
 */
#include "cli/json_object.h"

#include <cstdint>

#include "cli/escaping.h"

namespace {

// Nested arrays and objects of an unknown member are passed over to this depth, and no deeper, so
// that a hostile line cannot exhaust the stack.
constexpr int kDeepest = 64;

// Holds a view, not a copy, so the text must outlive the reader. One reader serves one call of
// Object, as the position is never set back.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<std::string> Object(JsonObject& object) {
    Blanks();
    if (!Take('{')) return Problem("not a JSON object");
    Blanks();
    if (!Take('}')) {
      // After a comma the loop asks for another name, so a trailing comma is refused.
      for (;;) {
        Blanks();
        std::string key;
        if (Peek() != '"') return Problem("a member's name is not a string");
        if (auto problem = String(key)) return problem;
        for (const auto& member : object.members) {
          if (member.first == key) return Problem("\"" + Escaped(key) + "\" is given twice");
        }
        Blanks();
        if (!Take(':')) return Problem("no \":\" after a member's name");
        Blanks();
        JsonValue value;
        if (auto problem = Value(value, 0)) return problem;
        object.members.emplace_back(std::move(key), std::move(value));
        Blanks();
        if (Take('}')) break;
        if (!Take(',')) return Problem("no \",\" or \"}\" after a member");
      }
    }
    Blanks();
    // A second object on the line is refused, and so is a line feed, which Blanks does not skip.
    if (at_ != text_.size()) return Problem("more after the object");
    return std::nullopt;
  }

 private:
  // The zero at the end of the text matches nothing that the grammar accepts, so callers need no
  // bounds check of their own.
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool Take(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  // Matches a prefix only: of "trueish" it takes "true", and the caller then fails on the "i".
  bool TakeWord(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  // A carriage return is skipped, so a line cut from text with "\r\n" endings still reads.
  void Blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r')) ++at_;
  }
  // Positions are counted from 1 and in bytes, not characters.
  std::string Problem(const std::string& what) const { return what + " at byte " + std::to_string(at_ + 1); }

  // Null, arrays and objects leave value as it was constructed, so a caller cannot tell them apart
  // by it. depth is 0 for a member's own value and grows by one for each array or object around
  // it.
  std::optional<std::string> Value(JsonValue& value, int depth) {
    const char c = Peek();
    if (c == '"') {
      value.kind = JsonValue::Kind::String;
      return String(value.text);
    }
    if (c == '-' || (c >= '0' && c <= '9')) return Number(value);
    if (TakeWord("true") || TakeWord("false")) {
      value.kind = JsonValue::Kind::Boolean;
      // c was read before TakeWord moved on, so it still holds the word's first letter.
      value.boolean = c == 't';
      return std::nullopt;
    }
    if (TakeWord("null")) return std::nullopt;
    if (c == '[' || c == '{') {
      if (depth >= kDeepest) return Problem("values nested too deep");
      return Nested(depth);
    }
    return Problem("not a JSON value");
  }

  // An array or an object inside a member: checked, not kept.
  std::optional<std::string> Nested(int depth) {
    // Value comes here only on "[" or "{", so what is not the one is the other.
    const bool array = Take('[');
    if (!array) Take('{');
    const char close = array ? ']' : '}';
    Blanks();
    if (Take(close)) return std::nullopt;
    for (;;) {
      Blanks();
      if (!array) {
        std::string key;
        if (Peek() != '"') return Problem("a member's name is not a string");
        if (auto problem = String(key)) return problem;
        Blanks();
        if (!Take(':')) return Problem("no \":\" after a member's name");
        Blanks();
      }
      // Parsed only to move past it and find errors. Unlike in Object, a name given twice in here
      // is not noticed.
      JsonValue ignored;
      if (auto problem = Value(ignored, depth + 1)) return problem;
      Blanks();
      if (Take(close)) return std::nullopt;
      if (!Take(',')) return Problem(array ? "no \",\" or \"]\" in an array" : "no \",\" or \"}\" after a member");
    }
  }

  std::optional<std::string> Number(JsonValue& value) {
    const std::size_t start = at_;
    Take('-');
    // No digits are read after a leading zero: "012" ends as 0, and the caller then fails on the
    // "1".
    if (Take('0')) {
    } else if (Peek() >= '1' && Peek() <= '9') {
      while (Peek() >= '0' && Peek() <= '9') ++at_;
    } else {
      return Problem("not a number");
    }
    bool integer = true;
    if (Take('.')) {
      integer = false;
      if (!(Peek() >= '0' && Peek() <= '9')) return Problem("no digit after a decimal point");
      while (Peek() >= '0' && Peek() <= '9') ++at_;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      integer = false;
      ++at_;
      if (!Take('+')) Take('-');
      if (!(Peek() >= '0' && Peek() <= '9')) return Problem("no digit in an exponent");
      while (Peek() >= '0' && Peek() <= '9') ++at_;
    }
    // An integer keeps its digits as text, so no size overflows here; the range is for whoever
    // converts it. For 1.5 or 1e3 only the kind is set.
    value.kind = integer ? JsonValue::Kind::Integer : JsonValue::Kind::Other;
    if (integer) value.text = std::string(text_.substr(start, at_ - start));
    return std::nullopt;
  }

  // Four hex digits after "\u".
  std::optional<unsigned> Hex4() {
    // Checked first, as the loop indexes the text directly. On failure the position stays at the
    // first digit, which the problem then points to.
    if (at_ + 4 > text_.size()) return std::nullopt;
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_ + i];
      unsigned digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else return std::nullopt;
      // "00e9" goes 0, 0, 14, then 14 * 16 + 9 = 233, which is 0xE9.
      code = code * 16 + digit;
    }
    at_ += 4;
    return code;
  }

  // The lead byte carries the top bits and each following byte six more: 0xE9 becomes 0xC3 0xA9.
  static void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Appends to out, so callers pass an empty string, and they have already seen the opening quote.
  std::optional<std::string> String(std::string& out) {
    Take('"');
    for (;;) {
      if (at_ >= text_.size()) return Problem("a string is not closed");
      const auto byte = static_cast<unsigned char>(text_[at_]);
      if (byte == '"') {
        ++at_;
        return std::nullopt;
      }
      if (byte < 0x20) return Problem("a control character in a string");
      if (byte >= 0x80) {
        // A whole sequence is copied at once, so its later bytes are never examined on their own.
        const std::size_t length = Utf8SequenceAt(text_, at_);
        if (length == 0) return Problem("a byte that is not UTF-8");
        out.append(text_, at_, length);
        at_ += length;
        continue;
      }
      ++at_;
      if (byte != '\\') {
        out += static_cast<char>(byte);
        continue;
      }
      // At the end of the text this is zero, which falls to the default case as an unknown escape.
      const char escape = Peek();
      ++at_;
      switch (escape) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::optional<unsigned> code = Hex4();
          if (!code) return Problem("a \\u escape without four hex digits");
          if (*code >= 0xD800 && *code <= 0xDBFF) {
            std::optional<unsigned> low;
            // low stays empty when no second escape follows, and is refused with the wrong ones
            // below.
            if (TakeWord("\\u")) low = Hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return Problem("a lone surrogate");
            // Joins the two halves, ten bits each: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            AppendUtf8(out, 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00));
          } else if (*code >= 0xDC00 && *code <= 0xDFFF) {
            // A byte that is not UTF-8, as the tool writes one.
            if (*code < 0xDC80 || *code > 0xDCFF) return Problem("a lone surrogate");
            out += static_cast<char>(*code - 0xDC00);
          } else {
            AppendUtf8(out, *code);
          }
          break;
        }
        default: return Problem("an unknown escape in a string");
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

// The pointer leads into members and holds only until they change. A member given as null is still
// found; nullptr means that the name is absent.
const JsonValue* JsonObject::Find(std::string_view key) const {
  for (const auto& member : members) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

std::optional<std::string> ReadJsonObject(std::string_view line, JsonObject& object) {
  // Lets one object be reused from line to line. After a problem it holds the members read before
  // it, so the result must be checked first.
  object.members.clear();
  return Reader(line).Object(object);
}
