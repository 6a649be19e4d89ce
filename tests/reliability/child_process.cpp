/*
 * Runs other programs beside the test and looks up file locks in /proc/locks. StartChild returns a
 * pid that should go to either WaitChild or KillChild, once, because both reap the child and its
 * number may then be reused. Both accept the -1 of a failed start.
 */
#include "tests/reliability/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string_view>

extern char** environ;

pid_t StartChild(const std::string& program, const std::vector<std::string>& args, const ChildStreams& streams,
                 const std::vector<std::string>& extraEnvironment) {
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers reach into the strings of all, so it must be complete before this loop; growing
  // it later could leave them dangling.
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::vector<std::string> variables = extraEnvironment;
  for (char** variable = environ; *variable; ++variable) {
    const std::string_view entry = *variable;
    bool replaced = false;
    for (const std::string& extra : extraEnvironment) {
      // Names are compared with their '=', so PATH= does not replace PATHEXT=.
      replaced = replaced || entry.substr(0, entry.find('=') + 1) == extra.substr(0, extra.find('=') + 1);
    }
    if (!replaced) variables.emplace_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (streams.outFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, streams.outFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, streams.outPath.empty() ? "/dev/null" : streams.outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, 2, streams.errPath.empty() ? "/dev/null" : streams.errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The actions run in the order they were added, so this close comes after the standard streams
  // are in place.
  if (streams.closeFd >= 0) posix_spawn_file_actions_addclose(&actions, streams.closeFd);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so program must be a usable path. It returns the error
  // number instead of setting errno.
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(failed, 0) << program;
  return failed == 0 ? pid : -1;
}

int WaitChild(pid_t pid) {
  int status = 0;
  // Without the check for a negative pid, waitpid(-1) would wait for any child of the test.
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void KillChild(pid_t pid) {
  // This guard is vital: kill(-1, SIGKILL) would hit every process the user may signal.
  if (pid < 0) return;
  kill(pid, SIGKILL);
  int status = 0;
  // Blocks until the child is really gone, so the caller does not race with it.
  waitpid(pid, &status, 0);
}

bool LockHeld(const std::string& hostPath) {
  struct stat info;
  if (::stat(hostPath.c_str(), &info) != 0) return false;
  // A line of /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF".
  std::ostringstream device;
  // Builds the device and inode as /proc/locks prints them: major 8, minor 1 and inode 5678 give
  // "08:01:5678 ". The width lasts for one output only and is set again for the minor number. The
  // closing space keeps inode 5678 from matching 56789.
  device << std::hex;
  device.width(2);
  device.fill('0');
  device << major(info.st_dev) << ':';
  device.width(2);
  device << minor(info.st_dev) << ':' << std::dec << info.st_ino << ' ';
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    if (line.find("FLOCK") != std::string::npos && line.find(device.str()) != std::string::npos) return true;
  }
  return false;
}
