#pragma once
// MessageBox as a service that each front end sets: the window program shows a real modal box,
// tests record what would have been shown, the command-line tool writes to standard error.

#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"

struct MessageBoxCall {
  HWND owner;
  std::string text;
  std::string caption;
  UINT style;
  std::vector<std::uint8_t> picture = {};  // a JPEG shown in place of the icon; usually none
};

// Shows one box and returns the button pressed (IDOK for the boxes this program shows).
using MessageBoxService = std::function<int(const MessageBoxCall&)>;

// Installs the service; an empty function restores the default, which writes
// "caption: text" as one line to standard error and returns IDOK.
void SetMessageBoxService(MessageBoxService service);

// Shows text in a box owned by owner with caption and style (MB_OK, MB_ICONINFORMATION...).
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

// The same box with a picture (a JPEG's bytes) in place of its icon; a service that shows no
// pictures (standard error, a recorder) shows the text alone, as MessageBox does.
int MessageBoxWithPicture(HWND owner, LPCSTR text, LPCSTR caption, UINT style, std::vector<std::uint8_t> picture);
