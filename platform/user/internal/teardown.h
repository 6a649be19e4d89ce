#pragma once
// Clearing the layer for the next test: what a harness session undoes at its end.

#include "platform/kernel/wintypes.h"

namespace user_internal {

// Takes every window out of the table and lets its widget go, without a message to any procedure.
void DiscardAllWindows();

// Forgets every registered window class.
void UnregisterAllClasses();

}  // namespace user_internal
