/*
 * Turns failed statuses into message boxes. A catalogue number takes precedence over a status's
 * own text, and a status with neither shows nothing. Lists are shown one box after another, and
 * both paths stop at the shared quiet count.
 */
#include "store/storemsg.h"

#include <string>

#include "platform/kernel/loadstring.h"
#include "platform/kernel/msgbox.h"

namespace {

constexpr char kCaption[] = "TavroLin";
// A count, not a flag, so that nested objects keep messages off until the last one is destroyed.
int quiet = 0;  // QuietMessages alive
constexpr UINT kStyle = MB_OK | MB_ICONINFORMATION;

void Show(HWND owner, const std::string& text) {
  if (quiet) return;
  MessageBox(owner, text.c_str(), kCaption, kStyle);
}

}  // namespace

QuietMessages::QuietMessages() { ++quiet; }
QuietMessages::~QuietMessages() { --quiet; }

void ShowStoreMessage(HWND owner, UINT number) {
  if (quiet) return;
  char szFormat[80];
  LoadString(0, number, szFormat, sizeof szFormat);
  MessageBox(owner, szFormat, kCaption, kStyle);
}

void ShowStatus(HWND owner, const StoreStatus& status) {
  if (status.message != 0) ShowStoreMessage(owner, status.message);
  else if (!status.text.empty()) Show(owner, status.text);
}

void ShowStatus(HWND owner, const StoreStatuses& statuses) {
  for (const StoreStatus& status : statuses.failures) ShowStatus(owner, status);
}
