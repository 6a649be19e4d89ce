#pragma once
// The two copies of a resequence: the records into the work file in table order, and whole
// files, block by block. Each returns 0, or the number of the message to show: 12 when the data
// file or work file cannot be read, 11 when a file cannot be written, 15 when memory is refused.
//
// Private to the store.

#include <cstdint>
#include <span>

#include "platform/kernel/wintypes.h"
#include "store/detail/nametable.h"

// Writes slot k of work, for every table position k, with the record of slot entries[k].recnum of
// data. The recnums must be 0 to entries.size() - 1, each once. Reads data front to back in
// blocks of blockRecords, once for each window of 32 blocks' worth of table positions, and puts
// each record in its place within the window, which is then written whole.
UINT WriteInTableOrder(HFILE data, HFILE work, std::span<const TableEntry> entries, std::int32_t blockRecords);

// Copies everything from the file position of from to its end onto to at its file position.
UINT CopyToEnd(HFILE from, HFILE to, std::int32_t blockRecords);
