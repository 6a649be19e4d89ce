#include "platform/kernel/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/kernel/faults_internal.h"

struct MemoryBlock {
  void* bytes = nullptr;
  DWORD size = 0;
  long locks = 0;
};

namespace {

long liveBlocks = 0;
long heldLocks = 0;

MemoryBlock* Allocate(UINT flags, DWORD bytes) {
  if (faults::ShouldFailMemoryRequest()) return nullptr;
  // Even an empty block gets an address of its own, so a lock of it is never null.
  std::size_t room = bytes == 0 ? 1 : bytes;
  void* data = (flags & GMEM_ZEROINIT) ? std::calloc(room, 1) : std::malloc(room);
  if (!data) return nullptr;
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
  if (!data) return nullptr;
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
