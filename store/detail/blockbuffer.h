#pragma once
// Memory for one operation's work: a block of the global heap, locked while this object lives,
// unlocked and freed when it goes, on every path. A refused request leaves ok() false.
//
// Private to the store.

#include <cstddef>
#include <cstdint>

#include "platform/kernel/wintypes.h"

class BlockBuffer {
 public:
  explicit BlockBuffer(std::int64_t bytes);
  ~BlockBuffer();
  BlockBuffer(const BlockBuffer&) = delete;
  BlockBuffer& operator=(const BlockBuffer&) = delete;

  bool ok() const { return data_ != nullptr; }
  char* data() const { return data_; }

  template <typename T>
  T* as() const { return reinterpret_cast<T*>(data_); }

 private:
  HGLOBAL block_ = nullptr;
  char* data_ = nullptr;
};
