#pragma once
// The program's queue of posted messages and its pending quit, shared by GetMessage, the nested
// loop of DialogBox, the input of top-level windows and the test harness.

#include <optional>
#include <vector>

#include "platform/user/msgloop.h"

namespace user_internal {

// Appends a message (time and cursor position filled in) and wakes the event loop.
void QueueMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Takes the oldest queued message; false when the queue is empty.
bool TakeMessage(MSG& msg);

// Dispatches every message queued now (not those they post in turn). Returns how many.
int DispatchQueued();

std::optional<int> PendingQuitCode();
void TakeQuit();
std::vector<MSG> QueuedSnapshot();

// Empties the queue and forgets a pending quit.
void ResetQueue();

}  // namespace user_internal
