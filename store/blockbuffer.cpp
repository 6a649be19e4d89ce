/*
 * Allocates and locks one global block for the object's lifetime; sizes from 1 to UINT32_MAX pass,
 * so the DWORD cast cannot truncate.
 */
#include "store/blockbuffer.h"

#include "platform/kernel/memory.h"

BlockBuffer::BlockBuffer(std::int64_t bytes) {
  if (bytes <= 0 || bytes > static_cast<std::int64_t>(UINT32_MAX)) return;
  block_ = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes));
  if (block_) data_ = static_cast<char*>(GlobalLock(block_));
}

BlockBuffer::~BlockBuffer() {
  if (!block_) return;
  GlobalUnlock(block_);
  GlobalFree(block_);
}
