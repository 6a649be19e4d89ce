#include "store/cataloguelock.h"

#include <sys/sysmacros.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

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
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  auto pause = std::chrono::milliseconds(2);
  for (;;) {
    if (_llockmode(folder_, mode) == 0) {
      held_ = true;
      mode_ = mode;
      return Result::Taken;
    }
    if (errno != EWOULDBLOCK) return Result::Failed;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  if (holder) *holder = LockHolder(folder_);
  errno = EWOULDBLOCK;
  return Result::Busy;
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
