#pragma once
// The records of an open batch of adds that are not in the data file yet: held in memory, back to
// back, for the slots from first() on, and written with one call once the block is full or the
// batch ends. A batch of 10,000 adds then costs the data file one write instead of 10,000.
//
// The block is one of the global heap, locked only within each call, so that no operation returns
// with memory locked. No memory for it costs nothing but speed: the adds then write their records
// one at a time, as they always did.
//
// Private to the store.

#include <cstdint>

#include "platform/kernel/wintypes.h"

class PendingRecords {
 public:
  PendingRecords() = default;
  ~PendingRecords() { Free(); }
  PendingRecords(const PendingRecords&) = delete;
  PendingRecords& operator=(const PendingRecords&) = delete;

  // Gets room for capacity records, the next of which goes into slot first. False when there is
  // no memory for it: nothing is held then.
  bool Start(std::int32_t first, std::int32_t capacity);
  bool active() const { return block_ != nullptr; }

  std::int32_t first() const { return first_; }
  std::int32_t size() const { return size_; }
  bool full() const { return size_ == capacity_; }
  // Whether slot's record is held here (and not yet in the data file).
  bool Holds(std::int32_t slot) const { return active() && slot >= first_ && slot < first_ + size_; }

  // Takes the 30 bytes of the record for slot first() + size(). REQUIRES: active() and !full().
  void Append(const void* record);
  // Copies the held record of slot to or from record. REQUIRES: Holds(slot).
  void Read(std::int32_t slot, void* record) const;
  void Rewrite(std::int32_t slot, const void* record);

  // Writes every held record into its slot of data, in one call; the next record then goes to the
  // slot behind them. Returns 0, or on failure kMsgDataSeek or kMsgWriteData (which step failed);
  // the records are forgotten either way.
  UINT Write(HFILE data);

  // Forgets the held records; the next one goes into slot first.
  void Restart(std::int32_t first) {
    first_ = first;
    size_ = 0;
  }

  // Forgets everything and gives the memory back.
  void Free();

 private:
  HGLOBAL block_ = nullptr;
  std::int32_t first_ = 0;
  std::int32_t size_ = 0;
  std::int32_t capacity_ = 0;
};
