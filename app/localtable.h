#pragma once
// A table of count elements in a block of the local heap, for the lists a dialog builds during one
// operation: the block is taken and locked when the table is made, and unlocked and given back
// when it goes, whatever way the operation ends. The elements are constructed in the block and
// destroyed before it is freed.
//
// When the heap refuses the block the table is empty and ok() is false; the caller then shows
// message 34, "INF034 error on local memory allocate".

#include <climits>
#include <cstddef>
#include <memory>
#include <span>

#include "platform/kernel/memory.h"

template <typename T>
class LocalTable {
 public:
  explicit LocalTable(std::size_t count) {
    if (count > UINT_MAX / sizeof(T)) return;
    block_ = LocalAlloc(LMEM_MOVEABLE, static_cast<UINT>(count * sizeof(T)));
    if (!block_) return;
    data_ = static_cast<T*>(LocalLock(block_));
    std::uninitialized_value_construct_n(data_, count);
    count_ = count;
  }
  ~LocalTable() {
    if (!block_) return;
    std::destroy_n(data_, count_);
    LocalUnlock(block_);
    LocalFree(block_);
  }
  LocalTable(const LocalTable&) = delete;
  LocalTable& operator=(const LocalTable&) = delete;

  bool ok() const { return block_ != nullptr; }
  std::size_t size() const { return count_; }
  T* data() { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  std::span<T> items() { return {data_, count_}; }

 private:
  HLOCAL block_ = nullptr;
  T* data_ = nullptr;
  std::size_t count_ = 0;
};
