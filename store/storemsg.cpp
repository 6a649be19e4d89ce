#include "store/storemsg.h"

#include <string>

#include "platform/kernel/loadstring.h"
#include "platform/kernel/msgbox.h"

namespace {

constexpr char kCaption[] = "TavroLin";
constexpr UINT kStyle = MB_OK | MB_ICONINFORMATION;

}  // namespace

void ShowStoreMessage(HWND owner, UINT number) {
  char szFormat[80];
  LoadString(0, number, szFormat, sizeof szFormat);
  MessageBox(owner, szFormat, kCaption, kStyle);
}

void ShowCatalogueInUse(HWND owner, std::string_view homedir) {
  std::string text = "The catalogue in " + std::string(homedir) + " is in use by another program.";
  MessageBox(owner, text.c_str(), kCaption, kStyle);
}
