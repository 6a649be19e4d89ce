#pragma once
// The records of the open data file read through a read-only mapping of it, for a batch of
// lookups: each record a lookup finds is then a copy from memory, not a call to the system, which
// costs more than the rest of the lookup. The first lookups of an opening read as every other
// read does; the mapping is made only once an opening has read many records, so that a command of
// one lookup costs what it always did.
//
// A read here is the same to the fault hooks as a read of the file: one positioning and one read
// are counted, and fail as they would. Files that a test's stand-in for the host's files serves,
// and slots behind what the mapping holds, are read through the file as always. A page that the
// system cannot give (the file cut short behind the store's back, a failing disk) is a failed
// read, reported as one, never a crash.
//
// Private to the store.

#include <cstdint>

#include "platform/kernel/wintypes.h"

// Reads the one record in slot of the data file into buffer (30 bytes), as ReadSlots reads it.
bool ReadSlotViewed(HFILE data, std::int64_t slot, void* buffer);

// Forgets the mapping: the data file is about to be closed.
void ForgetRecordView();
