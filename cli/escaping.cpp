#include "cli/escaping.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr char kHex[] = "0123456789abcdef";

constexpr bool IsControl(unsigned char byte) { return byte < 32 || byte == 127; }

}  // namespace

std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

std::string Escaped(std::string_view text) {
  std::string out;
  AppendEscaped(out, text);
  return out;
}

// Which bytes a field writes as an escape, looked up rather than tested, since every byte of every
// name and path of a large folder passes here.
constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> escaped{};
  for (int byte = 0; byte < 256; ++byte) escaped[byte] = IsControl(static_cast<unsigned char>(byte)) || byte == '\\';
  return escaped;
}();

// Whether any of the 8 bytes of word is one that kEscaped holds, tested on all of them at once:
// a byte below 32 (below 128 and under 32 after subtracting 32 from it), a backslash, or 127.
constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
constexpr bool AnyZeroByte(std::uint64_t word) { return ((word - kOnes) & ~word & kHighs) != 0; }
constexpr bool AnyEscaped(std::uint64_t word) {
  return ((word - 0x20 * kOnes) & ~word & kHighs) != 0 || AnyZeroByte(word ^ ('\\' * kOnes)) ||
         AnyZeroByte(word ^ (0x7f * kOnes));
}

void AppendEscaped(std::string& out, std::string_view text) {
  // Most names need nothing: the bytes between two that need an escape go over in one piece, and
  // a run of plain bytes is passed over eight at a time.
  std::size_t plain = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::uint64_t word;
    while (at + 8 <= text.size() && (std::memcpy(&word, text.data() + at, 8), !AnyEscaped(word))) at += 8;
    if (at == text.size()) break;
    auto byte = static_cast<unsigned char>(text[at]);
    if (!kEscaped[byte]) continue;
    out.append(text, plain, at - plain);
    plain = at + 1;
    switch (byte) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
  }
  out.append(text, plain, text.size() - plain);
}

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t at = 0; at < text.size();) {
    auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      switch (text[at]) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
          if (IsControl(byte)) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
          } else {
            out += text[at];
          }
      }
      ++at;
      continue;
    }
    if (std::size_t length = Utf8SequenceAt(text, at)) {
      out.append(text, at, length);
      at += length;
    } else {
      out += "\\udc";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
      ++at;
    }
  }
  out += '"';
}
