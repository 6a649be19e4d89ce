#include "names/case_fold.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>

namespace names {
namespace {

struct FoldPair {
  char32_t from;
  char32_t to;
};

#include "case_fold_table.inc"

constexpr bool FoldTableIsUsable() {
  for (std::size_t i = 1; i < std::size(kCaseFolding); ++i) {
    if (kCaseFolding[i - 1].from >= kCaseFolding[i].from) return false;
  }
  return true;
}
// The lookup is a binary search, which needs the sources ascending and each one once.
static_assert(FoldTableIsUsable(), "CaseFolding.txt gave an unsorted or repeated table");

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Folds text into out, each ASCII byte through ascii (the fold, or the fold and then upper case),
// and each other letter through the table and then, when that gives ASCII (the Kelvin sign, the
// long s), through ascii too.
template <char (*ascii)(char)>
std::string Fold(std::string_view text) {
  // Most names are ASCII through and through: they are copied once and changed in place.
  std::string out(text);
  std::size_t at = 0;
  for (char* c = out.data(); at < out.size() && static_cast<unsigned char>(c[at]) < 0x80; ++at) c[at] = ascii(c[at]);
  if (at == out.size()) return out;
  out.resize(at);
  while (at < text.size()) {
    // A run of ASCII is copied whole and then changed in place: no look-up, no call per byte.
    std::size_t run_end = at;
    while (run_end < text.size() && static_cast<unsigned char>(text[run_end]) < 0x80) ++run_end;
    if (run_end > at) {
      const std::size_t from = out.size();
      out.append(text, at, run_end - at);
      for (std::size_t i = from; i < out.size(); ++i) out[i] = ascii(out[i]);
      at = run_end;
      continue;
    }
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    const Letter letter = ReadLetter(text, at);
    if (!letter.valid) {
      out.push_back(static_cast<char>(byte));
    } else {
      const char32_t folded = FoldCodePoint(letter.code_point);
      if (folded < 0x80) {
        out.push_back(ascii(static_cast<char>(folded)));
      } else {
        AppendUtf8(out, folded);
      }
    }
    at += letter.bytes;
  }
  return out;
}

// The valid UTF-8 text in NFC, or nothing when the library cannot make it (no memory).
std::optional<std::string> ComposedRun(std::string_view run) {
  utf8proc_uint8_t* made = nullptr;
  const utf8proc_ssize_t size = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(run.data()),
                                             static_cast<utf8proc_ssize_t>(run.size()), &made,
                                             static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  std::optional<std::string> composed;
  if (size >= 0 && made) composed.emplace(reinterpret_cast<const char*>(made), static_cast<std::size_t>(size));
  std::free(made);
  return composed;
}

}  // namespace

std::string Composed(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    // A run of valid letters is composed as a whole; a bad byte is copied and ends the run, so
    // that no mark is ever joined to a letter across it.
    std::size_t end = at;
    while (end < text.size()) {
      const Letter letter = ReadLetter(text, end);
      if (!letter.valid) break;
      end += letter.bytes;
    }
    const std::string_view run = text.substr(at, end - at);
    if (const std::optional<std::string> composed = ComposedRun(run)) {
      out += *composed;
    } else {
      out += run;
    }
    if (end < text.size()) out.push_back(text[end++]);
    at = end;
  }
  return out;
}

Letter ReadLetter(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  const Letter bad{lead, 1, false};
  if (lead < 0x80) return {lead, 1, true};

  std::size_t length;
  char32_t value;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte, which rules out overlong
                                          // forms, surrogates and code points past U+10FFFF
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return bad;  // a continuation byte, C0, C1 or F5 to FF
  }
  if (text.size() - at < length) return bad;
  if (byte(1) < low || byte(1) > high) return bad;
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(i))) return bad;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  return {value, length, true};
}

char32_t FoldCodePoint(char32_t code_point) {
  if (code_point < 0x80) return static_cast<char32_t>(AsciiLower(static_cast<char>(code_point)));
  const auto* end = std::end(kCaseFolding);
  const auto* found = std::lower_bound(std::begin(kCaseFolding), end, code_point,
                                       [](const FoldPair& pair, char32_t c) { return pair.from < c; });
  return found != end && found->from == code_point ? found->to : code_point;
}

std::string FoldCase(std::string_view text) { return Fold<AsciiLower>(text); }

std::string FoldKey(std::string_view text) {
  // ASCII is composed already: only other text is composed before it is folded.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? Fold<AsciiUpper>(text) : Fold<AsciiUpper>(Composed(text));
}

std::size_t LetterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    at += static_cast<unsigned char>(text[at]) < 0x80 ? 1 : ReadLetter(text, at).bytes;
  }
  return count;
}

std::string_view CaseFoldingVersion() { return kCaseFoldingVersion; }

}  // namespace names
