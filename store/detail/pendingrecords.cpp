/*
 * Gathers records in one movable block, where a slot's record lies at (slot - first_) *
 * kRecordBytes, and flushes them with one seek and one write. Start must succeed before Append,
 * Read or Rewrite, none of which checks the block or the range. Write empties the batch but keeps
 * the block for the next one, while Free gives it up.
 */
#include "store/detail/pendingrecords.h"

#include <cstring>

#include "platform/kernel/memory.h"
#include "store/detail/slotio.h"
#include "store/store_status.h"

bool PendingRecords::Start(std::int32_t first, std::int32_t capacity) {
  Free();
  if (capacity <= 0) return false;
  block_ = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(capacity * kRecordBytes));
  if (!block_) return false;
  first_ = first;
  capacity_ = capacity;
  return true;
}

void PendingRecords::Append(const void* record) {
  auto* bytes = static_cast<char*>(GlobalLock(block_));
  std::memcpy(bytes + size_ * kRecordBytes, record, kRecordBytes);
  GlobalUnlock(block_);
  ++size_;
}

void PendingRecords::Read(std::int32_t slot, void* record) const {
  const auto* bytes = static_cast<const char*>(GlobalLock(block_));
  std::memcpy(record, bytes + (slot - first_) * kRecordBytes, kRecordBytes);
  GlobalUnlock(block_);
}

void PendingRecords::Rewrite(std::int32_t slot, const void* record) {
  auto* bytes = static_cast<char*>(GlobalLock(block_));
  std::memcpy(bytes + (slot - first_) * kRecordBytes, record, kRecordBytes);
  GlobalUnlock(block_);
}

UINT PendingRecords::Write(HFILE data) {
  if (size_ == 0) return 0;
  const std::int32_t count = size_;
  // Done before anything can fail, so the records are dropped on each return below. With first_
  // 100 and size_ 3, first_ becomes 103 and the seek goes back to slot 100.
  Restart(first_ + count);
  if (!SeekSlot(data, first_ - count)) return kMsgDataSeek;
  const auto* bytes = static_cast<const char*>(GlobalLock(block_));
  const bool written = WriteRecords(data, bytes, count);
  GlobalUnlock(block_);
  return written ? 0u : UINT{kMsgWriteData};
}

void PendingRecords::Free() {
  if (block_) GlobalFree(block_);
  block_ = nullptr;
  first_ = size_ = capacity_ = 0;
}
