/*
 * Answers time queries through one process-wide pointer, falling back to the host's clock while it
 * is null.
 */
#include "platform/kernel/clock.h"

#include <atomic>
#include <thread>

namespace {

std::atomic<HostClock*> replacement{nullptr};

}  // namespace

std::time_t HostClock::Now() { return std::time(nullptr); }

std::chrono::steady_clock::time_point HostClock::Steady() { return std::chrono::steady_clock::now(); }

void HostClock::Sleep(std::chrono::microseconds duration) { std::this_thread::sleep_for(duration); }

HostClock& SystemClock() {
  static HostClock host;
  return host;
}

HostClock& CurrentClock() {
  // Pairs with the release in SetClock, so writes made before installing a clock are visible here.
  HostClock* set = replacement.load(std::memory_order_acquire);
  return set ? *set : SystemClock();
}

void SetClock(HostClock* clock) { replacement.store(clock, std::memory_order_release); }
