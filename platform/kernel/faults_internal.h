#pragma once
// What the kernel's own calls ask of the fault hooks; not for callers of the kernel.

#include "platform/kernel/faults.h"

namespace faults {

// Counts one call of kind and tells whether the armed plan makes it fail.
bool ShouldFailFileCall(FileCall kind);

// Counts one memory request and tells whether the armed plan refuses it.
bool ShouldFailMemoryRequest();

}  // namespace faults
