#pragma once
// The lock that every program working on one catalogue takes: an advisory lock (flock) on the
// catalogue's folder itself. Writers take it exclusively and readers shared, each only for one
// operation (a batch of adds holds it from its first add to its last), so that a program that
// keeps a catalogue open all day never keeps another from reading or writing it for long.
//
// Nothing in the folder stands for the lock: no lock file that can be removed, replaced, or left
// behind by another user lets a second writer in, and the lock dies with its process.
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
  // Takes the lock in mode, trying again for up to waitMs while another program holds it. A lock
  // held already in that mode, or exclusively, is kept. On Busy, holder names who holds it; on
  // Failed, errno says why.
  Result Take(LockMode mode, int waitMs, std::string* holder);
  // Gives the lock up; nothing when it is not held.
  void Give();

  bool held() const { return held_; }
  bool exclusive() const { return held_ && mode_ == LockMode::Exclusive; }

 private:
  HFILE folder_ = HFILE_ERROR;
  bool held_ = false;
  LockMode mode_ = LockMode::Shared;
};

// Who holds a lock on the folder open as folder, from the system's table of locks: for example
// "tavrolin-cli (process 4242)", or "another program" when the system does not say.
std::string LockHolder(HFILE folder);
