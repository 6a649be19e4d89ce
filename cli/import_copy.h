#pragma once
// How an import writes into DEST so that no moment of it can leave a wrong file under a final
// name: each copy is written under a temporary name in its target folder, flushed, read back from
// the disk and compared with the hash of the source, and only then given its final name, by a
// rename that never replaces a file. The card is only ever read.
//
// Below DEST no symbolic link is followed: every folder is opened by its handle from the one
// above, with O_NOFOLLOW, and made there when missing, so a link planted in DEST cannot lead a
// copy elsewhere. A temporary file is named ".tavrolin-import-PID-N.tmp" and holds a lock while
// it is written; one left by a killed run holds none, and the next run that opens its folder
// removes it.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "names/fingerprint.h"

// The folders of DEST that an import has opened, by their path under DEST.
class DestTree {
 public:
  // dest: the folder as the user gave it (a link to it is followed: the user named it). create:
  // whether missing folders are made (not in a dry run, which changes nothing).
  DestTree(std::string dest, bool create);
  ~DestTree();
  DestTree(const DestTree&) = delete;
  DestTree& operator=(const DestTree&) = delete;

  // The handle of the folder at relative path folder ("" for DEST), made when missing if the tree
  // creates. -1 when it is missing and the tree does not create (every name in it is free), and
  // -2 with error set when it cannot be had (ELOOP: a symbolic link stands in its place).
  int Folder(const std::string& folder, int* error);

  // DEST/folder/name, as the user reads it, and DEST/folder.
  std::string PathOf(const std::string& folder, const std::string& name) const;
  std::string FolderPath(const std::string& folder) const;

  // Temporary files removed from the folders opened so far.
  int leftoversRemoved() const { return leftovers_; }

 private:
  int OpenBelow(int parent, const std::string& name, int* error);

  std::string dest_;
  bool create_;
  std::map<std::string, int> folders_;
  int leftovers_ = 0;
};

// What stands under a name in a folder of DEST, compared with the file about to be placed there.
enum class Slot {
  Free,   // nothing, not even a dangling link
  Same,   // a regular file with the same size and bytes: the copy is there already
  Taken,  // anything else
};
// folder is a handle from DestTree::Folder (-1: a folder that does not exist yet); path is the
// name's whole path, for reading the file that is there, whose fingerprint there gets when Same.
Slot LookAt(int folder, const std::string& name, const std::string& path, const names::Fingerprint& wanted,
            names::Fingerprint* there);

struct CopyResult {
  int error = 0;                 // 0 when placed; else an errno (EEXIST: the name was taken meanwhile)
  bool mismatch = false;         // the copy read back differs from the source's hash
  names::Fingerprint copy;       // placed: the fingerprint of the copy as read back
};

// Copies source to name in folder (a handle from DestTree::Folder, whose path is folderPath), as
// described above: the copy keeps the source's modification time, and its bytes as read back must
// match expected (the fingerprint the source was judged by). bytes is told of every block copied.
// On any failure nothing is left under name, nor under a temporary name.
CopyResult CopyVerified(const std::string& source, const names::Fingerprint& expected, int folder,
                        const std::string& folderPath, const std::string& name,
                        const std::function<void(std::uint64_t)>& bytes);
