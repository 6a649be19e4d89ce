/*
 * Ties each page to its place by hashing everything before its last eight bytes with the page
 * number as seed, and keeping the result in those bytes, lowest byte first.
 */
#include "store/detail/page_checksum.h"

#include <xxhash.h>

namespace {

std::uint64_t SumOf(const unsigned char* page, int size, std::int64_t offset) {
  // Pages count from 1: offset 8192 at size 4096 gives 3.
  const auto number = static_cast<std::uint64_t>(offset / size) + 1;
  return XXH3_64bits_withSeed(page, static_cast<std::size_t>(size - kPageChecksumBytes), number);
}

}  // namespace

bool IsWholePage(int amount, std::int64_t offset) {
  return amount >= 512 && amount <= 65536 && (amount & (amount - 1)) == 0 && offset >= 0 && offset % amount == 0;
}

void SealPage(unsigned char* page, int size, std::int64_t offset) {
  std::uint64_t sum = SumOf(page, size, offset);
  unsigned char* at = page + size - kPageChecksumBytes;
  for (int i = 0; i < kPageChecksumBytes; ++i, sum >>= 8) at[i] = static_cast<unsigned char>(sum);
}

bool PageIsSealed(const unsigned char* page, int size, std::int64_t offset) {
  std::uint64_t stored = 0;
  const unsigned char* at = page + size - kPageChecksumBytes;
  // Runs backwards because SealPage put the lowest byte first.
  for (int i = kPageChecksumBytes - 1; i >= 0; --i) stored = stored << 8 | at[i];
  return stored == SumOf(page, size, offset);
}
