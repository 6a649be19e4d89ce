#include "store/storemsg.h"

#include <string>

#include "platform/kernel/loadstring.h"
#include "platform/kernel/msgbox.h"

namespace {

constexpr char kCaption[] = "TavroLin";
int quiet = 0;  // QuietMessages alive
long reported = 0;  // messages shown
constexpr UINT kStyle = MB_OK | MB_ICONINFORMATION;

void Show(HWND owner, const std::string& text) {
  if (quiet) return;
  ++reported;
  MessageBox(owner, text.c_str(), kCaption, kStyle);
}

}  // namespace

QuietMessages::QuietMessages() { ++quiet; }
QuietMessages::~QuietMessages() { --quiet; }

ReportedFailures::ReportedFailures() : start_(reported) {}
long ReportedFailures::count() const { return reported - start_; }

void ShowStoreMessage(HWND owner, UINT number) {
  if (quiet) return;
  ++reported;
  char szFormat[80];
  LoadString(0, number, szFormat, sizeof szFormat);
  MessageBox(owner, szFormat, kCaption, kStyle);
}

void ShowStatus(HWND owner, const StoreStatus& status) {
  if (status.message != 0) ShowStoreMessage(owner, status.message);
  else if (!status.text.empty()) Show(owner, status.text);
}

void ShowCompanionUnusable(HWND owner, std::string_view path, std::string_view what) {
  Show(owner, CompanionUnusableText(path, what));
}
