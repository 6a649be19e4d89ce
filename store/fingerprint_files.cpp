#include "store/fingerprint_files.h"

#include <fcntl.h>

#include <mutex>

#include "platform/kernel/fileio.h"
#include "platform/kernel/hostfiles.h"

namespace {

std::mutex one_at_a_time;

// Fingerprints are read on a pool of threads. The real calls are made at once; a replacement
// (a test's) is called one call at a time, as the program's one thread calls it.
template <typename Step>
auto Call(Step step) {
  if (&CurrentHostFiles() == &PosixHostFiles()) return step(CurrentHostFiles());
  std::lock_guard lock(one_at_a_time);
  return step(CurrentHostFiles());
}

class ThroughHostFiles final : public names::FileReader {
 public:
  int LookAt(const std::string& path, struct stat* info) override {
    return Call([&](HostFiles& host) { return host.StatPath(path, info, false); });
  }
  int OpenToRead(const std::string& path) override {
    return Call([&](HostFiles&) { return _lhostopen(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  }
  int LookAtOpen(int fd, struct stat* info) override {
    return Call([&](HostFiles& host) { return host.StatOpen(fd, info); });
  }
  ssize_t ReadAt(int fd, void* buffer, std::size_t count, off_t offset) override {
    return Call([&](HostFiles&) { return _lhostread(fd, buffer, count, offset); });
  }
  int Close(int fd) override {
    return Call([&](HostFiles& host) { return host.Close(fd); });
  }

};

}  // namespace

names::FileReader& HostFilesForFingerprints() {
  static ThroughHostFiles files;
  return files;
}
