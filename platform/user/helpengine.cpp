#include "platform/user/helpengine.h"

#include <QApplication>
#include <QPointer>

#include "platform/kernel/dospath.h"
#include "platform/kernel/msgbox.h"
#include "platform/user/helpwindow.h"
#include "platform/user/internal/screen_fit.h"
#include "platform/user/internal/window_table.h"

namespace {

// The one help window. Qt deletes it when the user closes it, or with the dialog it was opened
// over; the pointer then reads null.
QPointer<HelpWindow>& Window() {
  static QPointer<HelpWindow> window;
  return window;
}

void Complain(const HelpCall& call, const std::string& why) {
  std::string text = "The help file " + call.file + " " + why;
  MessageBox(call.owner, text.c_str(), kHelpEngineCaption, MB_OK | MB_ICONINFORMATION);
}

// Reads the help file of the call, or says why it cannot be used.
std::optional<HelpFile> ReadCallFile(const HelpCall& call) {
  std::optional<std::string> host = call.file.empty() ? std::nullopt : HostPath(call.file);
  if (!host) {
    Complain(call, "cannot be found. Run tavrolin-setup to install it.");
    return std::nullopt;
  }
  HelpFileRead read = ReadHelpFile(*host);
  if (read.errorLine == 0 && !read.file) {
    Complain(call, "cannot be opened. Run tavrolin-setup to install it.");
    return std::nullopt;
  }
  if (!read.file) {
    Complain(call, "cannot be shown: line " + std::to_string(read.errorLine) + ": " + read.error + ".");
    return std::nullopt;
  }
  return std::move(read.file);
}

// The window to show a topic in, over the modal dialog that is running, if any: a window that
// belongs to the modal dialog is not blocked by it.
// A new window is kept on the screen of the window that asked for help.
HelpWindow* ShownWindow(HWND owner) {
  QWidget* modal = QApplication::activeModalWidget();
  QPointer<HelpWindow>& window = Window();
  if (!window) {
    window = new HelpWindow(modal);
    auto ownerWindow = user_internal::FindWindowObject(owner);
    user_internal::KeepOnScreen(window, modal ? modal : ownerWindow ? ownerWindow->widget() : nullptr);
  } else if (window->parentWidget() != modal) {
    window->setParent(modal, window->windowFlags());
  }
  return window;
}

BOOL ShowTopic(const HelpCall& call, const HelpFile& file, const std::string& topicId, const std::string& note) {
  HelpWindow* window = ShownWindow(call.owner);
  window->showTopic(file, call.file, topicId, note);
  window->show();
  window->raise();
  window->activateWindow();
  return TRUE;
}

}  // namespace

BOOL RunHelpEngine(const HelpCall& call) {
  switch (call.command) {
    case HELP_QUIT:
      delete Window().data();
      return TRUE;

    case HELP_CONTENTS: {
      std::optional<HelpFile> file = ReadCallFile(call);
      if (!file) return FALSE;
      return ShowTopic(call, *file, file->contents().id, "");
    }

    case HELP_KEY: {
      std::optional<HelpFile> file = ReadCallFile(call);
      if (!file) return FALSE;
      if (const HelpTopic* topic = file->findKeyword(call.keyword)) return ShowTopic(call, *file, topic->id, "");
      return ShowTopic(call, *file, file->contents().id,
                       "There is no topic for \"" + call.keyword + "\". These are the contents of the help.");
    }
  }
  return FALSE;
}

void UseHelpEngine() { SetHelpService(RunHelpEngine); }

HelpWindow* OpenHelpWindow() { return Window().data(); }
