#pragma once
// The checksum of each page of the companion store, kept in the last kPageChecksumBytes of the
// page: SQLite leaves that many bytes of every page to us when the database's header says so (its
// byte 20, the bytes it reserves per page), and never looks at them. The sum covers the rest of
// the page and its page number, so that a flipped bit or a page written in the wrong place fails
// the page's next read rather than giving a wrong answer.

#include <cstdint>

inline constexpr int kPageChecksumBytes = 8;
// Where the database's header says how many bytes each page keeps for us.
inline constexpr int kReservedBytesAt = 20;

// Whether a read or write of amount bytes at offset is of one whole page: SQLite moves pages of a
// power of two from 512 to 65536 bytes, at a multiple of their size. Other calls (the header's
// first 100 bytes, a journal's fields) are parts of pages and carry no sum.
bool IsWholePage(int amount, std::int64_t offset);

// Puts the sum of the page at offset into its last bytes.
void SealPage(unsigned char* page, int size, std::int64_t offset);

// Whether the page's last bytes hold its sum.
bool PageIsSealed(const unsigned char* page, int size, std::int64_t offset);
