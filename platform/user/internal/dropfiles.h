#pragma once
// The top-level window's side of dropped files (dropfiles.h).

#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"

class QDragEnterEvent;
class QDropEvent;

namespace user_internal {

// Whether a drag carries local files or folders, which a window that takes drops accepts.
bool OffersFiles(const QDragEnterEvent& event);
// Hands the local files of a drop to hwnd's procedure as WM_DROPFILES.
void DropFiles(HWND hwnd, const QDropEvent& event);
// The same for paths (the harness drops files this way).
void SendDroppedFiles(HWND hwnd, const std::vector<std::string>& paths);

}  // namespace user_internal
