#pragma once
// Names as the name table holds them: a name of at most 8 bytes packed into one 64-bit number,
// its bytes big-endian and zero-padded on the right. For such names the unsigned order of the
// numbers is exactly lstrcmp's order (bytes as unsigned characters, a name before every longer
// name that starts with it), and equal numbers mean equal names. So the table compares numbers
// where the catalogue compares names, and a match (equal comparison and equal length) is simply
// equality.
//
// Private to the store.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

using NameKey = std::uint64_t;

// The entry name of a record whose picid is empty or has no terminator within its 9 bytes.
inline constexpr NameKey kBadRecKey = 0x4241445245430000ULL;  // "BADREC"

// A caller's key (a name read up to its terminator) as the table can place it. A key of more than
// 8 characters matches no entry; it sorts after every entry that equals its first 8 characters
// and before every entry that sorts after them, so those 8 characters and the fact that more
// follow decide its place.
struct SearchKey {
  NameKey prefix = 0;   // the first 8 characters at most
  bool longer = false;  // more than 8 characters
};

namespace namekey_detail {

inline std::uint64_t LoadLittleEndian(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;  // byte 0 in the low bits
}

// The first length bytes of word (byte 0 in the low bits) as a key.
inline NameKey KeyOfLowBytes(std::uint64_t word, int length) {
  if (length < 8) word &= (std::uint64_t{1} << (8 * length)) - 1;
  return __builtin_bswap64(word);
}

}  // namespace namekey_detail

// The key of the name at text, reading at most room bytes (9 for a picid field) and never past
// the terminator.
inline SearchKey SearchKeyOf(const char* text, std::size_t room) {
  std::size_t length = strnlen(text, room < 9 ? room : 9);
  char bytes[8] = {};
  std::memcpy(bytes, text, length < 8 ? length : 8);
  SearchKey key;
  key.prefix = namekey_detail::KeyOfLowBytes(namekey_detail::LoadLittleEndian(bytes), 8);
  key.longer = length > 8;
  return key;
}

// The name under which a stored record enters the table: its picid when that holds 1 to 8
// characters and a terminator, "BADREC" otherwise. Reads the 9 bytes of picid and nothing else.
inline NameKey RecordKey(const char* picid) {
  std::uint64_t word = namekey_detail::LoadLittleEndian(picid);
  // The classic test for a zero byte: the lowest flagged byte is the first zero in memory.
  std::uint64_t zeros = (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
  if (zeros == 0) return picid[8] == '\0' ? namekey_detail::KeyOfLowBytes(word, 8) : kBadRecKey;
  int length = std::countr_zero(zeros) / 8;
  if (length == 0) return kBadRecKey;
  return namekey_detail::KeyOfLowBytes(word, length);
}

// Writes the name of key and its terminator to target: at most 9 bytes.
inline void CopyName(NameKey key, char* target) {
  int at = 0;
  for (; at < 8; ++at) {
    char byte = static_cast<char>((key >> (56 - 8 * at)) & 0xFF);
    if (byte == '\0') break;
    target[at] = byte;
  }
  target[at] = '\0';
}
