/*
 * Takes one block through allocation, locking, reallocation and freeing, then uses the fault hook
 * to refuse chosen requests. The block count is shared state, so the first test compares it with a
 * value taken at its start. Both tests open a faults::Scope before they request memory.
 */
#include "platform/kernel/memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/faults.h"

namespace {

TEST(Memory, LocksCountAndAReallocationKeepsTheContents) {
  faults::Scope noFaults;
  long before = LiveMemoryBlocks();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 32);
  ASSERT_NE(block, nullptr);
  auto* bytes = static_cast<char*>(GlobalLock(block));
  EXPECT_EQ(bytes[31], 0);
  std::strcpy(bytes, "kept");
  EXPECT_EQ(GlobalLock(block), bytes);
  EXPECT_EQ(HeldMemoryLocks(), 2);
  // The result tells whether locks remain: of two locks, the first unlock leaves one and gives
  // true, the second leaves none and gives false.
  EXPECT_TRUE(GlobalUnlock(block));
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_FALSE(GlobalUnlock(block)) << "unlocking an unlocked block changes nothing";
  EXPECT_EQ(HeldMemoryLocks(), 0);

  ASSERT_EQ(GlobalReAlloc(block, 1 << 20, GMEM_MOVEABLE), block);
  EXPECT_EQ(GlobalSize(block), 1u << 20);
  // The handle stays the same but the bytes may have moved, so the text is read through a new lock
  // and not through the old pointer.
  EXPECT_STREQ(static_cast<char*>(GlobalLock(block)), "kept");
  EXPECT_EQ(GlobalFree(block), block) << "a locked block is not freed";
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(LiveMemoryBlocks(), before);
}

TEST(Memory, TheHookRefusesTheRequestWhoseTurnItIs) {
  faults::Scope scope;
  // LocalAlloc and GlobalAlloc share one count: the local block is request 1 and the global one is
  // request 2, the one refused.
  faults::FailMemoryRequest(2);
  HLOCAL first = LocalAlloc(LMEM_MOVEABLE, 256);
  HGLOBAL second = GlobalAlloc(GMEM_MOVEABLE, 16);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(GlobalReAlloc(nullptr, 8, 0), nullptr);

  faults::Reset();
  HGLOBAL table = GlobalAlloc(GMEM_MOVEABLE, 16);
  // The turn is counted from this call, although the table's allocation came before it;
  // MemoryRequestsMade still includes that allocation, hence 2 below.
  faults::FailMemoryRequest(1);
  EXPECT_EQ(GlobalReAlloc(table, 64, GMEM_MOVEABLE), nullptr);
  EXPECT_EQ(GlobalSize(table), 16u) << "a refused reallocation leaves the block as it was";
  EXPECT_EQ(faults::MemoryRequestsMade(), 2) << "the allocation and the refused reallocation";
  GlobalFree(table);
  LocalFree(first);
}

}  // namespace
