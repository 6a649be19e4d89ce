#pragma once
// File handles in the manner of the 16-bit Windows kernel, over POSIX files.
//
// Every path goes through HostPath (dospath.h) first, so "C:\tavro\compfile.dat", "\tavro\x" and
// "/srv/pics/x" all work. Every call goes through the replaceable HostFiles table (hostfiles.h)
// and counts towards the fault hooks (faults.h), so tests can fail or cut short any single call.

#include "platform/kernel/wintypes.h"

// Opens an existing file. mode is OF_READ, OF_WRITE or OF_READWRITE.
// Returns the handle, or HFILE_ERROR when the file does not exist or cannot be opened so.
HFILE _lopen(LPCSTR path, int mode);

// Creates a file for reading and writing with ordinary attributes (attribute 0; mode 0666 less the
// umask); an existing file of that name is emptied. Returns the handle or HFILE_ERROR.
HFILE _lcreat(LPCSTR path, int attribute);

// Reads up to count bytes at the file position. Returns the number read (fewer at the end of the
// file, 0 at its end), or HFILE_ERROR cast to UINT when the read fails.
UINT _lread(HFILE file, void* buffer, UINT count);

// Writes count bytes at the file position. Returns count, or HFILE_ERROR cast to UINT when the
// write fails or moves fewer bytes (a full disk).
UINT _lwrite(HFILE file, const void* buffer, UINT count);

// Moves the file position: origin 0 from the start, 1 from the current position, 2 from the end.
// Returns the new position, or HFILE_ERROR (a position before the start or past 2^31 - 1).
// The position is the handle's own: moving it costs no system call, and a position past the end
// is allowed (a write there fills the gap with zero bytes).
LONG _llseek(HFILE file, LONG offset, int origin);

// Closes the handle. Returns 0, or HFILE_ERROR for a handle that is not open.
HFILE _lclose(HFILE file);

// Not in the 16-bit kernel; the store needs them to be durable on Linux.

// Flushes the file's data to the disk (fdatasync). Returns 0 or HFILE_ERROR.
int _lcommit(HFILE file);

// Takes an exclusive advisory lock on the whole file without waiting (flock), held until the handle
// is closed or the process ends, so a killed process never locks anyone out.
// Returns 0, or HFILE_ERROR when another open file description holds it or the call fails.
int _llock(HFILE file);

// Renames from over to, atomically: afterwards "to" is either its old file or the whole of "from".
// The containing folder is flushed, so the rename survives a crash. Returns 0 or HFILE_ERROR.
int _lreplace(LPCSTR from, LPCSTR to);
