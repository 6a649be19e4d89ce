#include "platform/kernel/msgbox.h"

#include <cstdio>

namespace {

int WriteToStandardError(const MessageBoxCall& call) {
  std::fprintf(stderr, "%s: %s\n", call.caption.c_str(), call.text.c_str());
  std::fflush(stderr);
  return IDOK;
}

MessageBoxService& Service() {
  static MessageBoxService service = WriteToStandardError;
  return service;
}

}  // namespace

void SetMessageBoxService(MessageBoxService service) {
  Service() = service ? std::move(service) : MessageBoxService(WriteToStandardError);
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  return MessageBoxWithPicture(owner, text, caption, style, {});
}

int MessageBoxWithPicture(HWND owner, LPCSTR text, LPCSTR caption, UINT style, std::vector<std::uint8_t> picture) {
  MessageBoxCall call{owner, text ? text : "", caption ? caption : "", style, std::move(picture)};
  // A copy, so a service that replaces itself while its box is up cannot pull the rug from under it.
  MessageBoxService service = Service();
  return service(call);
}
