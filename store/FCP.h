#pragma once
// The catalogue store: one 30-byte record per catalogued file in "compfile.dat", their count in
// "compfile.idx", and a sorted table of every name in memory that answers each question about the
// catalogue without touching the disk, except to read or write the one record concerned.
//
// One thread calls the store, one operation at a time. Every operation that can fail shows its own
// coded message, owned by hwnd, and returns its failure result; callers show nothing more.
// The store holds an exclusive lock on its catalogue from a successful Fcpopen to Fcpquit.

#include <cstdint>

#include "platform/kernel/wintypes.h"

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

// Opens the catalogue in homedir (a DOS or host path), creating missing files, and loads and sorts
// the name table. Returns 0, or 1 when opening failed, after one message.
// REQUIRES: the store is closed.
int Fcpopen(HWND hwnd, LPCSTR homedir);

// The number of records in the catalogue.
std::int32_t Fcpcount();

// Frees the table, closes the files and gives up the lock: whatever is still held, and nothing twice.
void Fcpquit();

// Looks up filerec->picid. Returns 0 and reads the whole stored record into filerec when found;
// 1 when not found and some name sorts after it; 2 when it sorts after every name; -1 when the
// catalogue is empty. filerec is unchanged unless the result is 0.
int Fcpget(HWND hwnd, recform* filerec);

// Copies the names from the first that matches or sorts after startrec (a terminated name) into the
// first slots of outrec, at most count of them, in sorted order. Returns how many were copied.
int Fcplist(HWND hwnd, LPCSTR startrec, tabform* outrec, int count);

// Rewrites the stored record of filerec->picid with all 30 bytes of filerec.
// Returns 0, or 1 when the name is not in the catalogue.
int Fcpchg(HWND hwnd, const recform* filerec);

// Adds filerec unless its name is present. more is the number of adds still to come in the same
// batch; the table is sorted when it is 0 or less. Returns 0 added, 1 already present, 2 failed
// (message shown; nothing of this add is in the catalogue).
int Fcpadd(HWND hwnd, const recform* filerec, int more);

// Deletes the name picid (a terminated name) and its record, closing up the data file.
// Returns 0 deleted, or 1 when the catalogue is empty, the name is absent, or moving failed
// (message shown; every name still finds its own record).
int Fcpdel(HWND hwnd, LPCSTR picid);

// Rewrites the data file in the table's sorted order through the work file "compfile.tmp".
// Returns 1 when done, 0 when nothing was done (empty catalogue, or a failure after its message).
// REQUIRES: the caller closes the store with Fcpquit and opens it again before any other call.
int FcpSeq(HWND hwnd, LPCSTR homedir);
