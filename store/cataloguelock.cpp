#include "store/cataloguelock.h"

#include <sys/sysmacros.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// How often a waiting program tries the lock again, and how long a holder lets a knocking one in
// first.
constexpr auto kPoll = std::chrono::microseconds(500);
constexpr auto kMaxCourtesy = std::chrono::milliseconds(100);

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
  if (held_ && (mode_ == mode || mode_ == LockMode::Exclusive)) return Result::Taken;
  // A shared lock is given up before waiting for the exclusive one: converting it in place could
  // leave two readers each waiting for the other to leave.
  if (held_) Give();
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::milliseconds(waitMs);
  // A program that knocks has been waiting: it goes first, for a moment at most, so that one that
  // works without pause (a long run of deletes, batch after batch of adds) never shuts out another.
  while (_lknocked(folder_) && std::chrono::steady_clock::now() < start + kMaxCourtesy) {
    std::this_thread::sleep_for(kPoll);
  }
  bool knocking = false;
  Result result = Result::Busy;
  for (;;) {
    if (_llockmode(folder_, mode) == 0) {
      held_ = true;
      mode_ = mode;
      result = Result::Taken;
      break;
    }
    if (errno != EWOULDBLOCK) {
      result = Result::Failed;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    if (!knocking) knocking = _lknock(folder_, true) == 0;
    std::this_thread::sleep_for(kPoll);
  }
  const int saved = errno;
  if (knocking) _lknock(folder_, false);
  if (result == Result::Busy && holder) *holder = LockHolder(folder_);
  errno = result == Result::Busy ? EWOULDBLOCK : saved;
  return result;
}

void CatalogueLock::Give() {
  if (held_) _lunlock(folder_);
  held_ = false;
}

std::string LockHolder(HFILE folder) {
  FileFacts facts;
  if (_lfactsof(folder, &facts) != 0) return "another program";
  char device[64];
  std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(facts.device), minor(facts.device), facts.inode);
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
  return "another program";
}
