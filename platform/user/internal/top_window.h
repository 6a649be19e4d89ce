#pragma once
// Top-level windows of a registered class: a Qt window with the class's menu bar over a client
// area painted with the class's background. Its keyboard input and menu choices become queued
// messages; its close box posts WM_SYSCOMMAND SC_CLOSE.

#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "platform/user/internal/window_table.h"
#include "platform/user/window.h"

namespace user_internal {

struct ClassRecord {
  std::string name;
  UINT style = 0;
  WindowProc proc = nullptr;
  HINSTANCE instance = 0;
  HICON icon = 0;
  HCURSOR cursor = 0;
  COLORREF background = RGB(255, 255, 255);
  std::string menuName;  // "" for none
};

class TopLevelWindow : public WindowObject {
 public:
  TopLevelWindow(const ClassRecord& windowClass, HMENU menu);
  ~TopLevelWindow() override;

  // Makes the widgets; the handle must be known by then.
  void build(LPCSTR title, DWORD style);

  QWidget* widget() const override;
  QWidget* clientWidget() const override;
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void release() override;

  QMenuBar* menuBar() const { return bar_; }
  HMENU menu() const { return menu_; }

  // A menu choice: posted as WM_COMMAND unless the window is disabled.
  void menuCommand(UINT command);
  // A key press or release of the window.
  void keyInput(const QKeyEvent& event, bool pressed);
  // The whole window's size, frame included; kept and applied again once the frame is known.
  void setOuterSize(int width, int height);
  void applyOuterSize();

 private:
  WindowProc proc_;
  COLORREF background_;
  HCURSOR cursor_;
  HICON icon_;
  HMENU menu_;
  QPointer<QWidget> widget_;
  QPointer<QWidget> client_;
  QPointer<QMenuBar> bar_;
  std::optional<QSize> outerSize_;
};

// The note SetWindowNote gave the top-level window hwnd ("" for none or for no such window).
std::string WindowNote(HWND hwnd);

}  // namespace user_internal
