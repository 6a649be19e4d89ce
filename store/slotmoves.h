#pragma once
// Closing up the data file over a deleted record, block by block, and putting it back.
//
// Private to the store.

#include <cstdint>

#include "platform/kernel/wintypes.h"

enum class MoveResult {
  Moved,     // every record moved
  Restored,  // a read or write failed, and every slot holds its record again
  Mixed,     // a read or write failed, and so did putting the slots back
};

// Moves the records of slots gone + 1 to count - 1 down one slot each, front to back; slot
// count - 1 keeps its record, now behind the count. saved is the record of slot gone (30 bytes);
// buffer has room for blockRecords + 1 records. Every block but the last is flushed to disk before
// the next is written, so that a crash, whatever order the disk kept unflushed writes in, leaves
// every record in some slot. When a read, write or flush fails, the slots already moved are moved
// back and slot gone gets saved again.
MoveResult CloseUpSlots(HFILE file, std::int32_t gone, std::int32_t count, const char* saved, char* buffer,
                        std::int32_t blockRecords);

// Undoes a CloseUpSlots that returned Moved: slots gone to count - 2 move up one slot, back to
// front, and saved returns to slot gone. Returns false when a read or write fails.
bool OpenUpSlots(HFILE file, std::int32_t gone, std::int32_t count, const char* saved, char* buffer,
                 std::int32_t blockRecords);
