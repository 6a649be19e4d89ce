/*
 * Reorders records without holding the whole data file in memory, and copies files in blocks. The
 * reordering inverts the table into slot-to-position form, then reads the data file through once
 * per window of output, keeping just the records that belong there. Both functions stop at the
 * first failure and leave what was already written.
 */
#include "store/detail/seqcopy.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/fileio.h"
#include "store/detail/blockbuffer.h"
#include "store/detail/slotio.h"
#include "store/store_status.h"

UINT WriteInTableOrder(HFILE data, HFILE work, std::span<const TableEntry> entries, std::int32_t blockRecords) {
  const auto count = static_cast<std::int64_t>(entries.size());
  const std::int64_t block = std::min<std::int64_t>(blockRecords, count);
  // A larger window means fewer passes: with blockRecords 100 and 5000 entries it is 3200, so two
  // passes fill positions 0 to 3199 and 3200 to 4999.
  const std::int64_t window = std::min<std::int64_t>(std::int64_t{blockRecords} * 32, count);

  // place[slot] is the table position of the record in slot.
  BlockBuffer places(count * static_cast<std::int64_t>(sizeof(std::uint32_t)));
  BlockBuffer blockBuffer(block * kRecordBytes);
  BlockBuffer windowBuffer(window * kRecordBytes);
  if (!places.ok() || !blockBuffer.ok() || !windowBuffer.ok()) return kMsgAllocate;
  auto* place = places.as<std::uint32_t>();
  // Recnums index place unchecked, so one outside 0 to count - 1 would write past the array.
  for (std::int64_t k = 0; k < count; ++k) place[entries[k].recnum] = static_cast<std::uint32_t>(k);

  for (std::int64_t first = 0; first < count; first += window) {
    const std::int64_t size = std::min(window, count - first);
    if (!SeekSlot(data, 0)) return kMsgReadData;
    for (std::int64_t slot = 0; slot < count; slot += block) {
      const std::int64_t records = std::min(block, count - slot);
      if (!ReadRecords(data, blockBuffer.data(), records)) return kMsgReadData;
      for (std::int64_t i = 0; i < records; ++i) {
        // In the window from 3200, position 3205 goes to 5, while position 10 gives -3190 and is
        // passed over.
        std::int64_t at = std::int64_t{place[slot + i]} - first;
        if (at >= 0 && at < size) {
          std::memcpy(windowBuffer.data() + at * kRecordBytes, blockBuffer.data() + i * kRecordBytes, kRecordBytes);
        }
      }
    }
    if (!WriteSlots(work, first, windowBuffer.data(), size)) return kMsgWriteData;
  }
  return 0;
}

UINT CopyToEnd(HFILE from, HFILE to, std::int32_t blockRecords) {
  const std::int64_t bytes = std::int64_t{blockRecords} * kRecordBytes;
  BlockBuffer buffer(bytes);
  if (!buffer.ok()) return kMsgAllocate;
  while (true) {
    // A short read does not end the copy; only 0 bytes does.
    UINT got = _lread(from, buffer.data(), static_cast<UINT>(bytes));
    if (got == static_cast<UINT>(HFILE_ERROR)) return kMsgReadData;
    if (got == 0) return 0;
    if (_lwrite(to, buffer.data(), got) != got) return kMsgWriteData;
  }
}
