/*
 * Passes help requests to one process-wide function, which SetHelpService replaces and WinHelp
 * calls directly.
 */
#include "platform/user/winhelp.h"

#include <utility>

namespace {

HelpService& Service() {
  static HelpService service;
  return service;
}

}  // namespace

void SetHelpService(HelpService service) { Service() = std::move(service); }

BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, std::uintptr_t data) {
  if (!Service()) return FALSE;
  HelpCall call{owner, helpFile ? helpFile : "", command, data, ""};
  // For other commands data may be a plain number, so it must not be read as an address.
  if (command == HELP_KEY && data != 0) call.keyword = reinterpret_cast<LPCSTR>(data);
  return Service()(call);
}
