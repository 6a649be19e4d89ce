#include "pictures/run_apart.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace pictures {
namespace {

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ::_exit(1);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// A decoder's own log lines and a failed assertion's message would land in the middle of the
// program's output and its messages: the child's standard output and error go nowhere, and its
// answer goes through its pipe alone. Where /dev/null cannot be had they stay as they are, which
// costs noise, not the picture.
void Silence() {
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  if (null > STDERR_FILENO) ::close(null);
}

[[noreturn]] void BeTheChild(int out, const std::function<std::string()>& work) {
  Silence();
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(signal, SIG_DFL);
  const std::string result = work();
  const std::uint64_t size = result.size();
  WriteAll(out, reinterpret_cast<const char*>(&size), sizeof size);
  WriteAll(out, result.data(), result.size());
  ::_exit(0);
}

// Reads exactly `size` bytes into `into` before the deadline; false when the child ended, or the
// time ran out, first.
bool ReadBefore(int fd, char* into, std::size_t size, std::chrono::steady_clock::time_point deadline) {
  std::size_t got = 0;
  while (got < size) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    const ssize_t n = ::read(fd, into + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the child ended without the rest: it crashed
    got += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::string> RunApart(const std::function<std::string()>& work, std::chrono::milliseconds limit,
                                    std::size_t max_bytes) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(pipe_ends[0]);
    BeTheChild(pipe_ends[1], work);
  }
  ::close(pipe_ends[1]);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::uint64_t size = 0;
  std::optional<std::string> result;
  if (ReadBefore(pipe_ends[0], reinterpret_cast<char*>(&size), sizeof size, deadline) && size <= max_bytes) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (ReadBefore(pipe_ends[0], bytes.data(), bytes.size(), deadline)) result = std::move(bytes);
  }
  ::close(pipe_ends[0]);
  if (!result) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return result;
}

}  // namespace pictures
