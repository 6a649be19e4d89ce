#pragma once
// The time as the program sees it: the wall clock that dates the records it stamps, and the
// steady clock by which it waits for a lock. Tests replace it to make any day today, or to let a
// wait run out without waiting. Each call may come from any thread.

#include <chrono>
#include <ctime>

class HostClock {
 public:
  virtual ~HostClock() = default;
  // Seconds since 1970 (UTC), as time() gives them; dates are made from it in local time.
  virtual std::time_t Now();
  // The steady clock's time, for waits.
  virtual std::chrono::steady_clock::time_point Steady();
  // Waits for about that long.
  virtual void Sleep(std::chrono::microseconds duration);
};

// The host's own clock.
HostClock& SystemClock();

// The clock in use: SystemClock() unless a test installed another.
HostClock& CurrentClock();

// Installs a replacement (nullptr restores the host's). The caller keeps ownership.
void SetClock(HostClock* replacement);

class ScopedClock {
 public:
  explicit ScopedClock(HostClock& replacement) { SetClock(&replacement); }
  ~ScopedClock() { SetClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};
