#pragma once
// The store's message boxes, at the edge: the Fcp calls show what a status of the store's core
// says, the way the shell's ErrMsg shows any catalogue text: a modal box owned by the window the
// caller gave, captioned "TavroLin", with the information icon and one OK button.
//
// Private to the store.

#include <string_view>

#include "platform/kernel/wintypes.h"
#include "store/store_status.h"

// Shows catalogue text number.
void ShowStoreMessage(HWND owner, UINT number);

// While one lives, the store's messages are not shown: for a look at the catalogue that nobody
// asked for.
class QuietMessages {
 public:
  QuietMessages();
  ~QuietMessages();
  QuietMessages(const QuietMessages&) = delete;
  QuietMessages& operator=(const QuietMessages&) = delete;
};
