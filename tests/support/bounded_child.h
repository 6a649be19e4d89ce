#pragma once
// Runs a piece of a test in a child process with an alarm set, for code that could hang (a FIFO
// opened for reading waits for a writer) or abort (an uncaught exception): the test then fails on
// what the child reports instead of hanging or dying itself. The alarm only guards; it measures
// nothing, and a child that finishes in time is never raced against it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

struct ChildOutcome {
  bool exited = false;  // the child returned from body (not killed by the alarm or an abort)
  int signal = 0;       // the signal that ended it otherwise: SIGALRM for a hang, SIGABRT for an abort
  std::string output;   // what body returned
};

// Runs body in a child that SIGALRM ends after seconds; returns what became of it. Body reports
// back only through its result: assertions made in the child would be lost with it.
inline ChildOutcome RunBounded(const std::function<std::string()>& body, unsigned seconds = 30) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    close(pipeFds[0]);
    alarm(seconds);
    std::string result = body();
    for (std::size_t done = 0; done < result.size();) {
      ssize_t put = write(pipeFds[1], result.data() + done, result.size() - done);
      if (put <= 0) _exit(3);
      done += static_cast<std::size_t>(put);
    }
    _exit(0);
  }
  close(pipeFds[1]);
  ChildOutcome outcome;
  char chunk[4096];
  for (;;) {
    ssize_t got = read(pipeFds[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    outcome.output.append(chunk, static_cast<std::size_t>(got));
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return outcome;
}
