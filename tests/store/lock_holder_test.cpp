// The program named when the catalogue is in use: a writer that holds the lock and rewrites
// records in place is named to a reader or writer that cannot wait for it, even when it lets go
// just as it would be named (then the lock is taken instead).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/kernel/clock.h"
#include "store/detail/cataloguelock.h"
#include "store/detail/companion.h"
#include "tests/support/temp_home.h"

namespace {

TEST(LockHolder, AWriterRewritingInTurnsIsAlwaysNamedOrOutOfTheWay) {
  TempHome home;
  home.mkdir("cat");
  const std::string folder = home.host("cat");
  std::string self;
  std::getline(std::ifstream("/proc/self/comm"), self);

  // Short turns of a writer that rewrites, as deletes one after another make them, in a process
  // of its own (the kernel's file calls serve one thread), until its parent has seen enough.
  int stop[2];
  ASSERT_EQ(pipe(stop), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    close(stop[1]);
    fcntl(stop[0], F_SETFL, O_NONBLOCK);
    alarm(60);
    CatalogueLock lock;
    if (!lock.Open(folder)) _exit(1);
    char byte;
    while (read(stop[0], &byte, 1) < 0 && errno == EAGAIN) {
      std::string holder;
      if (lock.Take(LockMode::Exclusive, 1000, &holder) != CatalogueLock::Result::Taken) continue;
      lock.BeginRewrite(1000);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      lock.Give();
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    _exit(0);
  }
  close(stop[0]);
  int busy = 0;
  for (int attempt = 0; attempt < 20000 && busy < 300; ++attempt) {
    for (LockMode mode : {LockMode::Shared, LockMode::Exclusive}) {
      CatalogueLock lock;
      ASSERT_TRUE(lock.Open(folder));
      std::string holder;
      if (lock.Take(mode, 0, &holder) != CatalogueLock::Result::Busy) continue;
      ++busy;
      EXPECT_EQ(holder, self + " (process " + std::to_string(writer) + ")");
    }
  }
  close(stop[1]);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GT(busy, 0);
}

TEST(LockHolder, TheProgramUsingTheCompanionStoreIsNamed) {
  TempHome home;
  const std::string path = home.host("compfile.db");
  std::string self;
  std::getline(std::ifstream("/proc/self/comm"), self);
  companion::Store holder, other;
  ASSERT_EQ(holder.Open(path, true, true, 0), companion::OpenStatus::Opened);
  ASSERT_EQ(other.Open(path, false, false, 0), companion::OpenStatus::Opened);
  holder.BeginRead();  // holds the file's lock until EndRead
  ASSERT_EQ(holder.Count(companion::Kind::FullName), 0);
  EXPECT_EQ(other.Count(companion::Kind::FullName), -1);
  EXPECT_EQ(other.Error().rfind(self + " (process ", 0), 0u) << other.Error();
  EXPECT_NE(other.Error().find(") is using it"), std::string::npos) << other.Error();
  holder.EndRead();
  EXPECT_EQ(other.Count(companion::Kind::FullName), 0);
}

// Waits run by the host clock: one that sleeps by moving its own time lets a long wait run out at
// once, and the wait has slept about as long as it was given.
TEST(LockHolder, AWaitForTheLockRunsByTheHostClock) {
  struct FastClock final : HostClock {
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    std::chrono::microseconds slept{0};
    std::chrono::steady_clock::time_point Steady() override { return now; }
    void Sleep(std::chrono::microseconds duration) override {
      slept += duration;
      now += duration;
    }
  } clock;
  TempHome home;
  const std::string folder = home.mkdir("cat");
  CatalogueLock holder, waiter;
  ASSERT_TRUE(holder.Open(folder));
  ASSERT_TRUE(waiter.Open(folder));
  std::string name;
  ASSERT_EQ(holder.Take(LockMode::Exclusive, 0, &name), CatalogueLock::Result::Taken);
  const auto started = std::chrono::steady_clock::now();
  {
    ScopedClock fast(clock);
    EXPECT_EQ(waiter.Take(LockMode::Exclusive, 30000, &name), CatalogueLock::Result::Busy);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "no real wait";
  EXPECT_GE(clock.slept, std::chrono::seconds(29));
  EXPECT_LE(clock.slept, std::chrono::seconds(31));
}

}  // namespace
