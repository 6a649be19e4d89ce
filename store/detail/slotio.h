#pragma once
// Whole records in the catalogue's files, by slot: the record in slot n starts at byte n x 30.
// Positions are computed and sought in 64 bits, so no slot number ever wraps into another record's
// place. Every call reports failure, a short read included; none of them shows anything.
//
// Private to the store.

#include <cstddef>
#include <cstdint>

#include "platform/kernel/wintypes.h"

inline constexpr std::int64_t kRecordBytes = 30;

// The most records a catalogue may count: every slot up to and including slot kMaxRecords, the
// one behind the last record, starts below 2^31 bytes. The file layer reaches further, but the
// data file stays within what a LONG position reaches, as it always has, so that any program that
// seeks it so reads it whole, and the messages at a full catalogue come where they always came.
inline constexpr std::int32_t kMaxRecords = static_cast<std::int32_t>(INT32_MAX / kRecordBytes);

// Positions file at the start of slot. False when the position is out of reach or not reached.
bool SeekSlot(HFILE file, std::int64_t slot);

// Reads exactly count records from the file position on into buffer.
bool ReadRecords(HFILE file, void* buffer, std::int64_t count);

// Writes count records from buffer at the file position.
bool WriteRecords(HFILE file, const void* buffer, std::int64_t count);

// Reads exactly count records from slot on into buffer.
bool ReadSlots(HFILE file, std::int64_t slot, void* buffer, std::int64_t count);

// Writes count records from buffer at slot on.
bool WriteSlots(HFILE file, std::int64_t slot, const void* buffer, std::int64_t count);

// Whether the file holds at least bytes bytes (bytes >= 1).
enum class Reach { Yes, No, Error };
Reach FileReaches(HFILE file, std::int64_t bytes);

// Writes the signed 32-bit count, little-endian, as the 4 bytes at the start of file.
bool WriteCount(HFILE file, std::int32_t count);
