#pragma once
// Test hooks that make the k-th call of a kind fail, as SQLite tests its I/O errors: arm a plan,
// run a scenario, and every call of that kind counts; call number k (counted from 1 since the
// plan was armed) fails, once or from then on. A failed call does nothing and returns the
// kernel's error result (HFILE_ERROR, or a null memory handle).
//
// The hooks are process-wide. Calls count from any thread (fingerprints read files on a pool of
// threads); plans are armed, read and reset while no other thread makes calls.

enum class FileCall {
  Open,    // _lopen, _lhostopen
  Create,  // _lcreat
  Read,    // _lread, _lhostread
  Write,   // _lwrite
  Seek,    // _llseek
  Sync,    // _lcommit, and the folder flush of _lreplace
  Rename,  // _lreplace
  Lock,    // _llock
};
inline constexpr int kFileCallKinds = 8;

namespace faults {

// Fails call number nth (1-based) of kind; with persist, that call and every later one of the kind.
void FailFileCall(FileCall kind, long nth, bool persist = false);

// Fails memory request number nth: GlobalAlloc, GlobalReAlloc and LocalAlloc count alike.
void FailMemoryRequest(long nth, bool persist = false);

// Calls of kind made since the last Reset (failed ones included); arming a plan does not reset them.
long FileCallsMade(FileCall kind);
long MemoryRequestsMade();

// Whether an armed fault has fired since the last Reset.
bool FaultFired();

// Disarms every plan and sets every counter to 0.
void Reset();

// Resets on construction and again on destruction, so a test never leaks a plan into the next.
class Scope {
 public:
  Scope() { Reset(); }
  ~Scope() { Reset(); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

}  // namespace faults
