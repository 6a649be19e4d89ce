#pragma once
// One operation on a catalogue, from taking its lock to leaving it, on every path out.
//
// Private to the store.

#include "store/detail/catalogue_core.h"

class CatalogueCore::Operation {
 public:
  Operation(CatalogueCore& catalogue, LockMode mode) : catalogue_(catalogue), status_(catalogue.Enter(mode)) {}
  ~Operation() {
    if (status_.ok()) catalogue_.Leave();
  }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
  explicit operator bool() const { return status_.ok(); }
  // Why the operation could not begin.
  const StoreStatus& status() const { return status_; }

 private:
  CatalogueCore& catalogue_;
  StoreStatus status_;
};
