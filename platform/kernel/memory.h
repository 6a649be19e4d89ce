#pragma once
// Global and local memory as thin wrappers over the heap. A block is "movable" in name only: its
// address is stable while it exists, but callers still lock it for one operation and unlock it
// again, so code written for moving memory runs unchanged. A lock count is kept so that tests can
// tell that every operation unlocked what it locked.
//
// Every allocation and reallocation is a memory request for the fault hooks (faults.h).

#include "platform/kernel/wintypes.h"

// A new block of bytes (zeroed with GMEM_ZEROINIT), or null when the heap refuses it.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);

// Resizes a block, keeping its contents up to the smaller size. Returns the same handle, or null
// when refused, in which case the block is unchanged. The block must not be locked.
HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD bytes, UINT flags);

// The block's address, and one more lock; null for a null handle.
void* GlobalLock(HGLOBAL block);

// One lock less. Returns TRUE while the block stays locked, FALSE when this was the last lock.
BOOL GlobalUnlock(HGLOBAL block);

// Frees the block. Returns null, or the handle when it was null or is still locked.
HGLOBAL GlobalFree(HGLOBAL block);

// The block's size in bytes; 0 for a null handle.
DWORD GlobalSize(HGLOBAL block);

// The local heap works the same way.
HLOCAL LocalAlloc(UINT flags, UINT bytes);
void* LocalLock(HLOCAL block);
BOOL LocalUnlock(HLOCAL block);
HLOCAL LocalFree(HLOCAL block);

// Blocks allocated and not yet freed, and the locks they hold in all: what a test checks to see
// that nothing leaked and nothing stayed locked.
long LiveMemoryBlocks();
long HeldMemoryLocks();
