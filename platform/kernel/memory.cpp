/*
 * Serves the global and local heap calls from one set of helpers over malloc, so both kinds of
 * handle are the same MemoryBlock and share two running totals. A handle points to a small header
 * and the header to the bytes, which is why a resize may move the bytes while the handle stays
 * valid. Locking pins nothing: it only counts, and the count decides whether a free goes ahead.
 */
#include "platform/kernel/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/kernel/faults_internal.h"

struct MemoryBlock {
  void* bytes = nullptr;
  // The size asked for, so an empty block reports 0 although one byte is allocated for it.
  DWORD size = 0;
  long locks = 0;
};

namespace {

long liveBlocks = 0;
long heldLocks = 0;

// A table of millions of names is touched page by page as it is loaded; in huge pages that costs a
// few hundred faults instead of thousands. Only a hint: the kernel may ignore it.
void AdviseHugePages(void* bytes, std::size_t size) {
  constexpr std::size_t kWorthIt = std::size_t{4} << 20;
  if (size < kWorthIt) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // The start rounds up and the end down, so the advice covers only whole pages inside the block:
  // with 4096-byte pages, a block at 0x1010 is advised from 0x2000.
  auto start = (reinterpret_cast<std::uintptr_t>(bytes) + page - 1) & ~(page - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(bytes) + size) & ~(page - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

MemoryBlock* Allocate(UINT flags, DWORD bytes) {
  if (faults::ShouldFailMemoryRequest()) return nullptr;
  // Even an empty block gets an address of its own, so a lock of it is never null.
  std::size_t room = bytes == 0 ? 1 : bytes;
  // LMEM_ZEROINIT has the same value, so this test serves local blocks too.
  void* data = (flags & GMEM_ZEROINIT) ? std::calloc(room, 1) : std::malloc(room);
  if (!data) return nullptr;
  AdviseHugePages(data, room);
  auto* block = new (std::nothrow) MemoryBlock{data, bytes, 0};
  if (!block) {
    std::free(data);
    return nullptr;
  }
  ++liveBlocks;
  return block;
}

void* Lock(MemoryBlock* block) {
  if (!block) return nullptr;
  ++block->locks;
  ++heldLocks;
  return block->bytes;
}

BOOL Unlock(MemoryBlock* block) {
  if (!block || block->locks == 0) return FALSE;
  --block->locks;
  --heldLocks;
  return block->locks > 0 ? TRUE : FALSE;
}

MemoryBlock* Free(MemoryBlock* block) {
  if (!block || block->locks > 0) return block;
  std::free(block->bytes);
  delete block;
  --liveBlocks;
  return nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) { return Allocate(flags, bytes); }

HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD bytes, UINT flags) {
  if (!block) return nullptr;
  if (faults::ShouldFailMemoryRequest()) return nullptr;
  std::size_t room = bytes == 0 ? 1 : bytes;
  void* data = std::realloc(block->bytes, room);
  // A failed realloc leaves the old bytes allocated, so the untouched header still describes them.
  if (!data) return nullptr;
  AdviseHugePages(data, room);
  // Only the growth is cleared: from 10 to 16 bytes, that is bytes 10 to 15.
  if ((flags & GMEM_ZEROINIT) && bytes > block->size) {
    std::memset(static_cast<char*>(data) + block->size, 0, bytes - block->size);
  }
  block->bytes = data;
  block->size = bytes;
  return block;
}

void* GlobalLock(HGLOBAL block) { return Lock(block); }
BOOL GlobalUnlock(HGLOBAL block) { return Unlock(block); }
HGLOBAL GlobalFree(HGLOBAL block) { return Free(block); }
DWORD GlobalSize(HGLOBAL block) { return block ? block->size : 0; }

HLOCAL LocalAlloc(UINT flags, UINT bytes) { return Allocate(flags, bytes); }
void* LocalLock(HLOCAL block) { return Lock(block); }
BOOL LocalUnlock(HLOCAL block) { return Unlock(block); }
HLOCAL LocalFree(HLOCAL block) { return Free(block); }

long LiveMemoryBlocks() { return liveBlocks; }
long HeldMemoryLocks() { return heldLocks; }
