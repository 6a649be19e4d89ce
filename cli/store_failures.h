#pragma once
// The store's failures in a command: each one is shown as the store's message, owned by the
// program's window (the tool's MessageLog writes it on standard error), and the command learns
// from the statuses it was given whether any failed, so that it ends in failure.

#include "store/store_status.h"

class StoreFailures {
 public:
  // Shows what the call met; true when it met no failure.
  bool Tell(const StoreStatuses& statuses);
  bool Tell(const StoreStatus& status);
  // Whether a call told here met a failure.
  bool any() const { return any_; }

 private:
  bool any_ = false;
};
