#pragma once
// The catalogue's record as it lies in the data file, the slot of a listing of names, and what a
// program opens a catalogue for.

#include <cstdint>

#pragma pack(push, 1)

// A catalogue record, the same 30 bytes in memory and in the data file, integers little-endian.
struct recform {
  char picid[9];  // base name, 1 to 8 characters and a terminator
  char ext[4];    // extension without its dot, at most 3 characters and a terminator
  char date[9];   // day of entry, "%m/%d/%y", and a terminator
  std::int32_t p1;  // reserved, written as 0
  std::int32_t p2;  // reserved, written as 0
};

// A slot of the buffer into which Fcplist copies names: only a terminated name at its start is
// written; the other bytes are the caller's.
struct tabform {
  char picid[9];
  std::int32_t recnum;
  char picfill[3];
};

#pragma pack(pop)

static_assert(sizeof(recform) == 30);
static_assert(sizeof(tabform) == 16);

// What a program will do with the catalogue it opens: Write for one that may add, delete or
// resequence; Read for one that only finds, lists and counts, which creates and changes no file,
// so that a catalogue that may only be read still answers.
enum class FcpAccess { Read, Write };
