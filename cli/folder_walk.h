#pragma once
// The regular files under a folder, for add -r and check -r: every level read once with readdir,
// whose entry types tell files from folders without a stat for each file, and sorted by name, so
// that a card is taken in the same order every time. Folders are opened, listed and looked at
// through the host-file table (platform/kernel/hostfiles.h), so that tests can refuse any of them.

#include <sys/types.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class Exclusion;

struct WalkOptions {
  bool follow = false;  // go into folders that a symbolic link names (never into one twice on a path)
  bool hidden = false;  // take files and folders whose name starts with "." too
  const Exclusion* exclude = nullptr;  // folders left out by --exclude, never read (exclusion.h)
};

class FolderWalk {
 public:
  // root is a folder as the user gave it; the paths found start with it. Problems (a folder that
  // cannot be read, a link that leads back into the walk) are written to err as they are met.
  FolderWalk(std::string root, WalkOptions options, std::ostream& err);
  ~FolderWalk();
  FolderWalk(const FolderWalk&) = delete;
  FolderWalk& operator=(const FolderWalk&) = delete;

  // The path of the next regular file, or false when there are no more. A symbolic link to a
  // regular file counts as one; a link that leads nowhere, and anything else that is no regular
  // file (a socket, a FIFO, a device), is passed over.
  bool Next(std::string& path);

  // Whether some folder could not be read (and so some files may not have been seen).
  bool failed() const { return failed_; }

 private:
  struct Entry {
    std::uint64_t prefix;  // the name's first 8 bytes, the first the most significant, for sorting
    std::string name;
    unsigned char type;  // a DT_ value of readdir
  };
  struct Level {
    int fd;  // the folder, open
    std::string path;
    std::vector<Entry> entries;
    std::size_t next = 0;
    dev_t device;
    ino_t inode;
  };

  // Reads the folder open as fd, named path, as a new deepest level. Takes fd.
  void Enter(int fd, std::string path);
  void Problem(const std::string& path, const char* what, int error);

  WalkOptions options_;
  std::ostream& err_;
  std::vector<Level> levels_;
  bool failed_ = false;
};
