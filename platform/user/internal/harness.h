#pragma once
// The seam between the window layer and its test harness (uitest.cpp). The layer asks these hooks
// at the few places where a test must take over from a user or a blocking loop; with the harness
// off (the running program) they are all empty.

#include <functional>
#include <string>

#include "platform/kernel/wintypes.h"

namespace user_internal {

// What GetMessage returns as the exit code when the harness has no step left for an idle loop.
inline constexpr int kStarvedExitCode = -999;

struct HarnessHooks {
  bool active = false;
  // DialogBox of a made and initialised dialog: acts as the user instead of the modal loop.
  std::function<void(HWND hDlg, const std::string& templateName)> runDialog;
  // GetMessage with nothing to do: runs a queued step and returns true, or returns false.
  std::function<bool()> idleStep;
  // Records.
  std::function<void(HCURSOR)> cursorSet;
  std::function<void(UINT command)> menuHighlighted;
  std::function<void(HWND hDlg, int result)> dialogEnded;
};

HarnessHooks& Harness();

// Lets Qt handle pending events and deferred deletions without waiting.
void SettleQt();

}  // namespace user_internal
