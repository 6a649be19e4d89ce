#include "store/detail/blockbuffer.h"

#include <cstdint>

#include "platform/kernel/memory.h"

namespace {

// The system copies file data to and from a page-aligned buffer several times faster than to one
// a few bytes off (measured: 2.4 ms against 12 ms for 30 MB from the cache), and the heap's blocks
// start just past a page; so the buffer starts at the first page boundary within its block.
constexpr std::int64_t kAlignment = 4096;

}  // namespace

BlockBuffer::BlockBuffer(std::int64_t bytes) {
  if (bytes <= 0 || bytes > static_cast<std::int64_t>(UINT32_MAX) - kAlignment) return;
  block_ = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes + kAlignment));
  if (!block_) return;
  auto address = reinterpret_cast<std::uintptr_t>(GlobalLock(block_));
  data_ = reinterpret_cast<char*>((address + kAlignment - 1) & ~static_cast<std::uintptr_t>(kAlignment - 1));
}

BlockBuffer::~BlockBuffer() {
  if (!block_) return;
  GlobalUnlock(block_);
  GlobalFree(block_);
}
