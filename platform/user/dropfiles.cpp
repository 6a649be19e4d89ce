/*
 * Carries a Qt drop to the program as a WM_DROPFILES message. The local paths are copied into a
 * heap list, and its address goes out in wParam as the handle that DragQueryFile reads and
 * DragFinish deletes. OffersFiles and DropFiles both filter through LocalPaths, so a drag and the
 * drop that follows it are judged by one rule.
 */
#include "platform/user/dropfiles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <cstring>
#include <string>
#include <vector>

#include "platform/user/internal/dropfiles.h"
#include "platform/user/internal/window_table.h"
#include "platform/user/window.h"

namespace {

struct DropList {
  std::vector<std::string> paths;
};

std::vector<std::string> LocalPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    // A mixed drop keeps its local files and loses the rest, so indexes count local paths alone.
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  }
  return paths;
}

}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  auto window = user_internal::FindWindowObject(hwnd);
  if (QWidget* widget = window ? window->widget() : nullptr) widget->setAcceptDrops(accept != FALSE);
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  const auto* list = reinterpret_cast<const DropList*>(drop);
  if (!list) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(list->paths.size());
  if (index >= list->paths.size()) return 0;
  const std::string& path = list->paths[index];
  // Copied whole or not at all: a 10-byte path needs size 11 for its NUL. The length is returned
  // either way.
  if (buffer && size > path.size()) std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<UINT>(path.size());
}

void DragFinish(HDROP drop) { delete reinterpret_cast<DropList*>(drop); }

namespace user_internal {

bool OffersFiles(const QDragEnterEvent& event) { return !LocalPaths(event.mimeData()).empty(); }

void DropFiles(HWND hwnd, const QDropEvent& event) { SendDroppedFiles(hwnd, LocalPaths(event.mimeData())); }

void SendDroppedFiles(HWND hwnd, const std::vector<std::string>& paths) {
  if (paths.empty() || !IsWindow(hwnd)) return;
  auto* list = new DropList{paths};
  SendMessage(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(list), 0);
}

}  // namespace user_internal
