#pragma once
// The lock that every program working on one catalogue takes, on the catalogue's folder itself,
// for one operation at a time (a batch of adds holds it from its first add to its last), so that a
// program that keeps a catalogue open all day never keeps another from reading or writing it.
//
// Writers take the folder's advisory lock (flock) exclusively: one writer at a time. Readers do
// not take it: a writer that only appends writes its records where no count covers them and then
// the count in one write, so a reader always finds every counted record whole. Readers put up a
// mark instead (a read lock on byte 0 of the folder, apart from the flock lock), and a writer that
// rewrites records in place (a delete, a resequence, a rewrite, settling an interrupted change)
// first puts up its own mark (byte 2), then waits until no reader's mark is left; a reader that
// finds the writer's mark steps back and waits. Whichever comes second sees the other's mark, so a
// reader never reads while records move. A program that waits for the flock lock knocks (byte 1),
// and a writer about to take it again lets a knocking one in first.
//
// Nothing in the folder is the lock, so no lock file that is removed, replaced, or left behind by
// another user lets a second writer in; marks and locks go with their process. Marks need only
// read access, so a catalogue that may only be read is read under them too.
//
// Private to the store.

#include <string>

#include "platform/kernel/fileio.h"

class CatalogueLock {
 public:
  CatalogueLock() = default;
  ~CatalogueLock() { Close(); }
  CatalogueLock(const CatalogueLock&) = delete;
  CatalogueLock& operator=(const CatalogueLock&) = delete;

  // Opens the folder homedir (a DOS or host path). False, with errno set, when it cannot be opened.
  bool Open(const std::string& homedir);
  void Close();
  bool opened() const { return folder_ != HFILE_ERROR; }

  enum class Result { Taken, Busy, Failed };
  // Takes the lock, to read (Shared) or to write (Exclusive), trying again for up to waitMs while
  // another program is in the way. A lock to write serves for reading as well. On Busy, holder
  // names the writer in the way; on Failed, errno says why.
  Result Take(LockMode mode, int waitMs, std::string* holder);
  // With the lock to write held: waits, up to waitMs, until no reader is reading, and keeps new
  // ones out until EndRewrite or Give. On Busy no reader was kept out.
  Result BeginRewrite(int waitMs);
  void EndRewrite();
  // Gives up whatever is held; nothing when nothing is.
  void Give();

  bool held() const { return reading_ || writing_; }
  bool exclusive() const { return writing_; }

 private:
  Result TakeToWrite(int waitMs, std::string* holder);
  Result TakeToRead(int waitMs, std::string* holder);

  HFILE folder_ = HFILE_ERROR;
  bool reading_ = false;    // the reader's mark is up
  bool writing_ = false;    // the flock lock is held
  bool rewriting_ = false;  // the rewriter's mark is up
};

// Who holds the writers' lock on the folder open as folder, from the system's table of locks: for
// example "tavrolin-cli (process 4242)", or "another program" when the system does not say.
std::string LockHolder(HFILE folder);
// The same for a file's flock lock, such as the companion store's (store/detail/companion_vfs.cpp).
std::string LockHolderOf(const std::string& hostPath);
