#pragma once
// Other programs on the same catalogue, for the tests that kill them or run two at once: a child
// process started with its standard streams where the test wants them, waited for or killed, and
// a look at who holds a file's lock without taking it.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

struct ChildStreams {
  int outFd = -1;       // standard output: this descriptor, or else outPath
  std::string outPath;  // a file, emptied first; empty: /dev/null
  std::string errPath;  // standard error likewise
  int closeFd = -1;     // a descriptor the child must not inherit (a pipe's other end)
};

// Starts program with args and the test's environment plus extraEnvironment ("NAME=value", each
// replacing a variable of that name). Returns the pid, or -1 after a test failure.
pid_t StartChild(const std::string& program, const std::vector<std::string>& args, const ChildStreams& streams,
                 const std::vector<std::string>& extraEnvironment = {});

// Waits for the child. Returns its exit code, or -1 when a signal ended it.
int WaitChild(pid_t pid);

// Kills the child with SIGKILL and reaps it.
void KillChild(pid_t pid);

// Whether some process holds a flock lock on the file at hostPath, seen in /proc/locks without
// taking the lock (which could turn that process away at the very moment it opens).
bool LockHeld(const std::string& hostPath);

// Polls condition every few milliseconds until it holds or timeout passes; returns whether it held.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout);

#include <thread>

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}
