#include "platform/user/msgbox_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>

#include "platform/user/internal/focus_ring.h"
#include "platform/user/internal/screen_fit.h"
#include "platform/user/internal/text.h"
#include "platform/user/internal/window_table.h"

using namespace user_internal;

int ShowWindowMessageBox(const MessageBoxCall& call) {
  if (!qApp) return IDOK;
  auto owner = FindWindowObject(call.owner);
  QWidget* parent = owner ? owner->widget() : nullptr;
  QMessageBox box(parent);
  box.setWindowTitle(ToQt(call.caption));
  box.setText(ToQt(call.text));
  box.setTextFormat(Qt::PlainText);
  box.setIcon((call.style & MB_ICONINFORMATION) ? QMessageBox::Information : QMessageBox::NoIcon);
  // A picture, when the box has one, stands where the icon would: the thumbnail of what it is about.
  QPixmap picture;
  if (!call.picture.empty() &&
      picture.loadFromData(call.picture.data(), static_cast<uint>(call.picture.size()), "JPEG")) {
    box.setIconPixmap(picture);
  }
  box.setStandardButtons(QMessageBox::Ok);
  // Modal to the whole program, as the owner (and a dialog over it) must wait for the answer.
  box.setWindowModality(Qt::ApplicationModal);
  KeepOnScreen(&box, parent);
  AttachFocusRing(&box);
  box.exec();
  return IDOK;
}

void UseWindowMessageBoxes() { SetMessageBoxService(ShowWindowMessageBox); }
