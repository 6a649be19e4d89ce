#include "store/detail/cataloguelock.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/kernel/clock.h"

namespace {

// The marks on the folder.
constexpr int kReading = 0;
constexpr int kKnocking = 1;
constexpr int kRewriting = 2;

// How often a waiting program tries again, and how long a writer lets a knocking one in first.
constexpr auto kPoll = std::chrono::microseconds(500);
constexpr auto kMaxCourtesy = std::chrono::milliseconds(100);


// What a program that holds the lock is called when the system does not say; how many times one
// that cannot wait looks for the holder before it says so. A holder that works in short turns (a
// run of deletes) has often let go by the time the system's list of locks is read, and on a busy
// machine it may be so several times in a row; each look costs a read of that list, and only
// while the catalogue is busy.
constexpr char kSomeProgram[] = "another program";
constexpr int kNamings = 16;

// The holder of the writers' lock on folder (see LockHolder), or nothing when none holds it.
std::string FindHolder(HFILE folder);
// The holder of a flock lock on the file of that device and inode, or nothing.
std::string HolderOf(unsigned long long device_number, unsigned long long inode);

}  // namespace

bool CatalogueLock::Open(const std::string& homedir) {
  Close();
  folder_ = _lopenfolder(homedir.c_str());
  return folder_ != HFILE_ERROR;
}

void CatalogueLock::Close() {
  Give();
  if (folder_ != HFILE_ERROR) _lclose(folder_);
  folder_ = HFILE_ERROR;
}

CatalogueLock::Result CatalogueLock::Take(LockMode mode, int waitMs, std::string* holder) {
  if (writing_ || (reading_ && mode == LockMode::Shared)) return Result::Taken;
  if (reading_) Give();  // a reader that comes to write waits as a writer, holding nothing
  return mode == LockMode::Exclusive ? TakeToWrite(waitMs, holder) : TakeToRead(waitMs, holder);
}

CatalogueLock::Result CatalogueLock::TakeToWrite(int waitMs, std::string* holder) {
  const auto start = CurrentClock().Steady();
  const auto deadline = start + std::chrono::milliseconds(waitMs);
  // A program that knocks has been waiting: it goes first, for a moment at most, so that one that
  // works without pause (a long run of deletes, batch after batch of adds) never shuts out another.
  while (_lmarked(folder_, kKnocking) && CurrentClock().Steady() < start + kMaxCourtesy) CurrentClock().Sleep(kPoll);
  bool knocking = false;
  Result result = Result::Busy;
  std::string named;
  for (int namings = 0;;) {
    if (_llockmode(folder_, LockMode::Exclusive) == 0) {
      writing_ = true;
      result = Result::Taken;
      break;
    }
    if (errno != EWOULDBLOCK) {
      result = Result::Failed;
      break;
    }
    if (CurrentClock().Steady() >= deadline) {
      // The holder is named while it holds the lock, and then the lock is tried once more: a
      // holder that let go before it was named is out of the way, unless another came meanwhile,
      // which is named in turn.
      if (!named.empty() || namings == kNamings) break;
      named = FindHolder(folder_);
      ++namings;
      continue;
    }
    if (!knocking) knocking = _lmark(folder_, kKnocking, true) == 0;
    CurrentClock().Sleep(kPoll);
  }
  const int saved = errno;
  if (knocking) _lmark(folder_, kKnocking, false);
  if (result == Result::Busy && holder) *holder = named.empty() ? kSomeProgram : named;
  errno = result == Result::Busy ? EWOULDBLOCK : saved;
  return result;
}

CatalogueLock::Result CatalogueLock::TakeToRead(int waitMs, std::string* holder) {
  const auto deadline = CurrentClock().Steady() + std::chrono::milliseconds(waitMs);
  std::string named;
  for (int namings = 0;;) {
    // The reader's mark goes up first and the rewriter's is looked for after; a rewriter does the
    // same the other way round. So one of the two always sees the other.
    if (_lmark(folder_, kReading, true) != 0) return Result::Failed;
    if (!_lmarked(folder_, kRewriting)) {
      reading_ = true;
      return Result::Taken;
    }
    _lmark(folder_, kReading, false);
    if (CurrentClock().Steady() >= deadline) {
      // As for a writer: the rewriter, which holds the writers' lock, is named, and looked for again.
      if (!named.empty() || namings == kNamings) break;
      named = FindHolder(folder_);
      ++namings;
      continue;
    }
    CurrentClock().Sleep(kPoll);
  }
  if (holder) *holder = named.empty() ? kSomeProgram : named;
  errno = EWOULDBLOCK;
  return Result::Busy;
}

CatalogueLock::Result CatalogueLock::BeginRewrite(int waitMs) {
  if (rewriting_) return Result::Taken;
  if (_lmark(folder_, kRewriting, true) != 0) return Result::Failed;
  rewriting_ = true;
  const auto deadline = CurrentClock().Steady() + std::chrono::milliseconds(waitMs);
  while (_lmarked(folder_, kReading)) {
    if (CurrentClock().Steady() >= deadline) {
      EndRewrite();
      errno = EWOULDBLOCK;
      return Result::Busy;
    }
    CurrentClock().Sleep(kPoll);
  }
  return Result::Taken;
}

void CatalogueLock::EndRewrite() {
  if (rewriting_) _lmark(folder_, kRewriting, false);
  rewriting_ = false;
}

void CatalogueLock::Give() {
  EndRewrite();
  if (reading_) _lmark(folder_, kReading, false);
  if (writing_) _lunlock(folder_);
  reading_ = writing_ = false;
}

std::string LockHolder(HFILE folder) {
  std::string name = FindHolder(folder);
  return name.empty() ? kSomeProgram : name;
}

std::string LockHolderOf(const std::string& hostPath) {
  struct stat info {};
  std::string name = ::stat(hostPath.c_str(), &info) == 0 ? HolderOf(info.st_dev, info.st_ino) : "";
  return name.empty() ? kSomeProgram : name;
}

namespace {

std::string FindHolder(HFILE folder) {
  FileFacts facts;
  return _lfactsof(folder, &facts) == 0 ? HolderOf(facts.device, facts.inode) : "";
}

std::string HolderOf(unsigned long long device_number, unsigned long long inode) {
  char device[64];
  std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(device_number), minor(device_number), inode);
  // Lines read "1: FLOCK  ADVISORY  WRITE 4242 fe:00:10952941 0 EOF"; a waiting lock is marked "->".
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    if (line.find("->") != std::string::npos) continue;
    std::istringstream fields(line);
    std::string number, kind, advisory, access, at;
    long pid = 0;
    if (!(fields >> number >> kind >> advisory >> access >> pid >> at)) continue;
    if (kind != "FLOCK" || at != device || pid <= 0) continue;
    std::string name;
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::getline(comm, name);
    if (name.empty()) name = "a program";
    return name + " (process " + std::to_string(pid) + ")";
  }
  return "";
}

}  // namespace
