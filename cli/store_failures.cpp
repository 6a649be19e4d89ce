/*
 * Shows statuses through ShowStatus and latches a failure in any_, which a later success does not
 * clear.
 */
#include "cli/store_failures.h"

#include "shell/TAVROLIN.h"

bool StoreFailures::Tell(const StoreStatuses& statuses) {
  ShowStatus(hwnd, statuses);
  any_ = any_ || statuses.failed();
  return statuses.ok();
}

bool StoreFailures::Tell(const StoreStatus& status) {
  ShowStatus(hwnd, status);
  any_ = any_ || status.failed();
  return status.ok();
}
