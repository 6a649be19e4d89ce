#pragma once
// The store's own message boxes. The store shows its failures itself, the way the shell's ErrMsg
// shows any catalogue text: a modal box owned by the window the caller gave, captioned "TavroLin",
// with the information icon and one OK button.
//
// Private to the store.

#include <string_view>

#include "platform/kernel/wintypes.h"

// The message numbers that the store shows.
enum StoreMessage : UINT {
  kMsgIndexSeek = 1,     // "FCP001 error on lseek access of index file "
  kMsgDataSeek = 2,      // "FCP002 error on lseek access of data file "
  kMsgReopenData = 5,    // "FCP005 error reopening data file"
  kMsgReadIndex = 10,    // "FCP010 error reading the index file"
  kMsgWriteData = 11,    // "FCP011 error writing to data file"
  kMsgReadData = 12,     // "FCP012 error on read of data file"
  kMsgSeek = 14,         // "FCP014 error on lseek"
  kMsgAllocate = 15,     // "INF015 memory allocte failed"
  kMsgReallocate = 16,   // "INF016 table reallocte failed"
};

// Shows catalogue text number.
void ShowStoreMessage(HWND owner, UINT number);

// Shows that another program holds the catalogue in homedir. Not a catalogue text: the 16-bit
// program had no second writer to meet.
void ShowCatalogueInUse(HWND owner, std::string_view homedir);
