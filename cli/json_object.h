#pragma once
// A strict reader of one JSON object on one line, as a line of JSON Lines holds it. Every member's
// value is checked to be sound JSON; strings, integers and booleans are kept for the caller, and
// any other value (a fraction, null, an array, an object) is kept only as that kind, so that a
// reader of a format can pass over members that a later writer added.
//
// Strings come back as bytes: valid UTF-8 as it stands, escapes decoded, and the lone surrogates
// \udc80 to \udcff as the single bytes 0x80 to 0xff, which is how AppendJsonString (escaping.h)
// writes a byte that is not UTF-8. Any other lone surrogate, raw bytes that are not UTF-8 and
// raw control characters are errors, as is a key given twice.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct JsonValue {
  enum class Kind { String, Integer, Boolean, Other };
  Kind kind = Kind::Other;
  std::string text;      // String: its bytes; Integer: its digits as written, with any "-"
  bool boolean = false;  // Boolean: its value
};

struct JsonObject {
  std::vector<std::pair<std::string, JsonValue>> members;  // in the order of the line
  // The value of key, or null when the object has no such member.
  const JsonValue* Find(std::string_view key) const;
};

// Reads line (without its newline) as one JSON object, blanks allowed around its tokens. Returns
// nothing when it is one, else what is wrong and where ("a string is not closed at byte 17").
std::optional<std::string> ReadJsonObject(std::string_view line, JsonObject& object);
