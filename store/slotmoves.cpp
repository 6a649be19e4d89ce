#include "store/slotmoves.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/fileio.h"
#include "store/slotio.h"

namespace {

// Slots gone + 1 to end hold the records that belong in gone to end - 1: moves them back up, back
// to front, and writes saved into slot gone.
bool OpenUp(HFILE file, std::int64_t gone, std::int64_t end, const char* saved, char* buffer,
            std::int64_t blockRecords) {
  if (end == gone) return true;
  for (std::int64_t high = end; high > gone;) {
    std::int64_t count = std::min(blockRecords, high - gone);
    std::int64_t low = high - count;
    if (!ReadSlots(file, low, buffer, count) || !WriteSlots(file, low + 1, buffer, count)) return false;
    high = low;
  }
  return WriteSlots(file, gone, saved, 1);
}

}  // namespace

MoveResult CloseUpSlots(HFILE file, std::int32_t gone, std::int32_t count, const char* saved, char* buffer,
                        std::int32_t blockRecords) {
  // buffer[0] holds what the block's first target slot holds now; the block's records follow it,
  // so that the block's old contents are always at hand to be written back.
  std::memcpy(buffer, saved, kRecordBytes);
  std::int64_t last = std::int64_t{count} - 1;
  for (std::int64_t target = gone; target < last;) {
    std::int64_t moving = std::min<std::int64_t>(blockRecords, last - target);
    if (!ReadSlots(file, target + 1, buffer + kRecordBytes, moving)) {
      return OpenUp(file, gone, target, saved, buffer, blockRecords) ? MoveResult::Restored : MoveResult::Mixed;
    }
    // Each block is on disk before the next one overwrites the slot that its last record came
    // from. A disk may keep unflushed writes in any order: a later block could reach it while an
    // earlier one did not, and the record between them would then be in no slot at all.
    const bool lastBlock = target + moving == last;
    if (!WriteSlots(file, target, buffer + kRecordBytes, moving) || (!lastBlock && _lcommit(file) != 0)) {
      // The failed write may have landed in part: put the block's old contents back first.
      bool restored = WriteSlots(file, target, buffer, moving) && OpenUp(file, gone, target, saved, buffer, blockRecords);
      return restored ? MoveResult::Restored : MoveResult::Mixed;
    }
    std::memmove(buffer, buffer + moving * kRecordBytes, kRecordBytes);
    target += moving;
  }
  return MoveResult::Moved;
}

bool OpenUpSlots(HFILE file, std::int32_t gone, std::int32_t count, const char* saved, char* buffer,
                 std::int32_t blockRecords) {
  return OpenUp(file, gone, std::int64_t{count} - 1, saved, buffer, blockRecords);
}
