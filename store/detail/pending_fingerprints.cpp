#include "store/detail/pending_fingerprints.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/kernel/clock.h"

namespace {

// At 512 GiB, past any page a companion store comes to hold. It stays where it always was, so that
// programs of every version lock the same byte; and a lock on a byte is only a mark, which reads
// and writes of that byte pass, so a store that grew past it would still be read and written.
constexpr off_t kLockByte = 0x7FFFFFFF00LL;

}  // namespace

bool PendingFingerprintsLock::Open(const std::string& hostPath) {
  Close();
  fd_ = ::open(hostPath.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  return fd_ >= 0;
}

void PendingFingerprintsLock::Close() {
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
  fd_ = -1;
  shared_ = excluded_ = false;
}

bool PendingFingerprintsLock::Set(short type, bool wait, int waitMs) {
  if (fd_ < 0) return false;
  struct flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kLockByte;
  lock.l_len = 1;
  const auto give_up = CurrentClock().Steady() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0) return true;
    if (errno == EINTR) continue;
    if ((errno != EAGAIN && errno != EACCES) || !wait || CurrentClock().Steady() >= give_up) return false;
    CurrentClock().Sleep(std::chrono::milliseconds(5));
  }
}

bool PendingFingerprintsLock::Share(int waitMs) {
  if (shared_) return true;
  shared_ = Set(F_RDLCK, true, waitMs);
  return shared_;
}

void PendingFingerprintsLock::EndShare() {
  if (shared_) Set(F_UNLCK, false, 0);
  shared_ = false;
}

bool PendingFingerprintsLock::Exclude() {
  if (excluded_) return true;
  excluded_ = Set(F_WRLCK, false, 0);
  return excluded_;
}

void PendingFingerprintsLock::EndExclude() {
  if (excluded_) Set(F_UNLCK, false, 0);
  excluded_ = false;
}
