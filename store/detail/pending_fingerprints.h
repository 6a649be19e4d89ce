#pragma once
// Keeps one program's repair of orphan fingerprints away from another program's fingerprints
// whose records are still to come.
//
// A writer commits the fingerprints of a batch of 8.3 records, marked unconfirmed, before it
// writes the records. A crash in between leaves fingerprints without records, which the next
// opening drops; but another program that opens the catalogue in between must not take them for
// orphans. So the writer holds a share of this lock from before it sets the mark until its
// records are written and the mark is cleared, and a repair runs only with the lock to itself,
// tried without waiting: while anyone holds a share, the repair and the mark are left to a
// later opening.
//
// The lock is an open-file-description lock on one byte of the companion store's file, far
// beyond any page of it, so it goes with the process that holds it (a crash lets go of it) and
// does not touch the store's own lock (flock) on the same file.
//
// Private to the store.

#include <string>

class PendingFingerprintsLock {
 public:
  PendingFingerprintsLock() = default;
  ~PendingFingerprintsLock() { Close(); }
  PendingFingerprintsLock(const PendingFingerprintsLock&) = delete;
  PendingFingerprintsLock& operator=(const PendingFingerprintsLock&) = delete;

  // Opens the companion store's file at hostPath for the lock, never through a link. False when
  // it cannot be opened: the lock then holds nothing, and a repair is never let run.
  bool Open(const std::string& hostPath);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Takes a share of the lock, waiting up to waitMs for a repair to finish. False when it could
  // not be had (the caller goes on; what it risks is a fingerprint lost, never a record).
  bool Share(int waitMs);
  void EndShare();

  // Takes the lock to itself without waiting: false while any program holds a share or repairs.
  bool Exclude();
  void EndExclude();

 private:
  bool Set(short type, bool wait, int waitMs);
  int fd_ = -1;
  bool shared_ = false, excluded_ = false;
};
