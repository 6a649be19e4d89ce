#include "cli/catalogue_problem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/escaping.h"

namespace {

std::string CannotOpen(const std::string& path, int error) {
  return "cannot open " + Escaped(path) + ": " + std::strerror(error);
}

}  // namespace

std::optional<std::string> CatalogueProblem(const std::string& folder, FcpAccess access) {
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0) return CannotOpen(folder, errno);
  if (!S_ISDIR(status.st_mode)) return CannotOpen(folder, ENOTDIR);
  const bool writing = access == FcpAccess::Write;
  for (const char* file : {"compfile.dat", "compfile.idx"}) {
    const std::string path = folder + "/" + file;
    // Opened as the store opens it, but never created: looking changes nothing.
    int fd = open(path.c_str(), (writing ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
      close(fd);
      continue;
    }
    const int error = errno;
    if (error != ENOENT) return CannotOpen(path, error);
    // A missing file is made by a writer, which needs to write into the folder for it.
    if (writing && ::access(folder.c_str(), W_OK) != 0) return CannotOpen(path, errno);
  }
  return std::nullopt;
}
