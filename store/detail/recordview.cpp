#include "store/detail/recordview.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>

#include "platform/kernel/fileio.h"
#include "platform/kernel/hostfiles.h"
#include "store/detail/slotio.h"

namespace {

// Reads of one opening before its data file is mapped: below this, one read each costs less
// than making the mapping.
constexpr int kReadsBeforeMapping = 64;

struct View {
  HFILE file = HFILE_ERROR;  // the data file that reads is counted for, or is mapped
  int reads = 0;
  const char* base = nullptr;
  std::int64_t length = 0;
};
View view;

void Unmap() {
  if (view.base) munmap(const_cast<char*>(view.base), static_cast<std::size_t>(view.length));
  view.base = nullptr;
  view.length = 0;
}

// Maps the whole file as it stands now. False (nothing mapped) when it cannot be.
bool Map(HFILE file) {
  Unmap();
  struct stat info {};
  if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return false;
  void* mapped = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED, file, 0);
  if (mapped == MAP_FAILED) return false;
  // Lookups jump about the file; reading ahead would fetch records that no lookup wants.
  madvise(mapped, static_cast<std::size_t>(info.st_size), MADV_RANDOM);
  view.base = static_cast<const char*>(mapped);
  view.length = info.st_size;
  return true;
}

// A copy from the mapping that a bus error (a page the system cannot give) ends as a failure.
// The handler is put up once; a bus error outside a copy goes to whatever handled it before.
// Volatile, and fenced about the copy: the handler must see it set for exactly the copy's reads.
thread_local sigjmp_buf* volatile copying = nullptr;
struct sigaction before {};

void OnBusError(int signal, siginfo_t* info, void* context) {
  if (copying) siglongjmp(*copying, 1);
  if (before.sa_flags & SA_SIGINFO) {
    before.sa_sigaction(signal, info, context);
    return;
  }
  // The program's own handling, or the system's: the faulting access is made again under it.
  sigaction(SIGBUS, &before, nullptr);
}

bool HandlerUp() {
  static const bool up = [] {
    struct sigaction ours {};
    ours.sa_sigaction = OnBusError;
    ours.sa_flags = SA_SIGINFO | SA_NODEFER;  // not blocked in the handler, which it leaves by a jump
    sigemptyset(&ours.sa_mask);
    return sigaction(SIGBUS, &ours, &before) == 0;
  }();
  return up;
}

bool GuardedCopy(void* to, const char* from, std::size_t bytes) {
  sigjmp_buf here;
  if (sigsetjmp(here, 0) != 0) {
    copying = nullptr;
    return false;
  }
  copying = &here;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, bytes);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  copying = nullptr;
  return true;
}

}  // namespace

bool ReadSlotViewed(HFILE data, std::int64_t slot, void* buffer) {
  if (data != view.file) {
    ForgetRecordView();
    view.file = data;
  }
  if (&CurrentHostFiles() != &PosixHostFiles() || ++view.reads < kReadsBeforeMapping || !HandlerUp()) {
    return ReadSlots(data, slot, buffer, 1);
  }
  const std::int64_t end = (slot + 1) * kRecordBytes;
  if (slot < 0 || (end > view.length && !Map(data)) || end > view.length) return ReadSlots(data, slot, buffer, 1);
  // Counted as the positioning and the read that ReadSlots makes; the read of no bytes reads nothing.
  if (!SeekSlot(data, slot) || _lread(data, buffer, 0) == static_cast<UINT>(HFILE_ERROR)) return false;
  return GuardedCopy(buffer, view.base + slot * kRecordBytes, static_cast<std::size_t>(kRecordBytes));
}

void ForgetRecordView() {
  Unmap();
  view = View{};
}
