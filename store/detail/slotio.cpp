/*
 * Turns slot numbers into byte positions and treats a short transfer as a failure, so callers get
 * whole records or false. The slot functions seek first; ReadRecords and WriteRecords go on from
 * the current file position.
 */
#include "store/detail/slotio.h"

#include <climits>

#include "platform/kernel/fileio.h"

namespace {

bool SeekTo(HFILE file, std::int64_t position) {
  return position >= 0 && _llseek64(file, position, 0) == position;
}

bool WholeTransfer(UINT done, std::int64_t bytes) {
  return done != static_cast<UINT>(HFILE_ERROR) && static_cast<std::int64_t>(done) == bytes;
}

}  // namespace

bool SeekSlot(HFILE file, std::int64_t slot) { return SeekTo(file, slot * kRecordBytes); }

bool ReadRecords(HFILE file, void* buffer, std::int64_t count) {
  std::int64_t bytes = count * kRecordBytes;
  // Checked before the cast to UINT, which would wrap a negative or very large size.
  if (bytes < 0 || bytes > INT_MAX) return false;
  return WholeTransfer(_lread(file, buffer, static_cast<UINT>(bytes)), bytes);
}

bool WriteRecords(HFILE file, const void* buffer, std::int64_t count) {
  std::int64_t bytes = count * kRecordBytes;
  if (bytes < 0 || bytes > INT_MAX) return false;
  return WholeTransfer(_lwrite(file, buffer, static_cast<UINT>(bytes)), bytes);
}

bool ReadSlots(HFILE file, std::int64_t slot, void* buffer, std::int64_t count) {
  return SeekSlot(file, slot) && ReadRecords(file, buffer, count);
}

bool WriteSlots(HFILE file, std::int64_t slot, const void* buffer, std::int64_t count) {
  return SeekSlot(file, slot) && WriteRecords(file, buffer, count);
}

Reach FileReaches(HFILE file, std::int64_t bytes) {
  // Probes the last byte wanted: for 60 bytes, the one at 59. A seek can land past the end, so the
  // read tells Yes from No; 0 bytes gives position -1 and Error.
  if (!SeekTo(file, bytes - 1)) return Reach::Error;
  char probe;
  UINT got = _lread(file, &probe, 1);
  if (got == static_cast<UINT>(HFILE_ERROR)) return Reach::Error;
  return got == 1 ? Reach::Yes : Reach::No;
}

bool WriteCount(HFILE file, std::int32_t count) {
  auto value = static_cast<std::uint32_t>(count);
  // Lowest byte first on any machine: 300 is stored as 2C 01 00 00.
  const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                  static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  return SeekTo(file, 0) && WholeTransfer(_lwrite(file, bytes, 4), 4);
}
