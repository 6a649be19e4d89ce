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

// While one lives, the store's messages are not shown: for a look at the catalogue that nobody
// asked for.
class QuietMessages {
 public:
  QuietMessages();
  ~QuietMessages();
  QuietMessages(const QuietMessages&) = delete;
  QuietMessages& operator=(const QuietMessages&) = delete;
};

// How many failures the store has met since the program began, each of whose messages was shown
// or kept quiet: a call that returns what a failure also returns (Fcplist's 0 names) failed when
// this moved during it.
long StoreFailuresSoFar();

// The store's texts of its own, which the 16-bit program had no need of: each names the folder or
// file as the host knows it, and the system's reason where there is one.

// Another program holds the catalogue in homedir, and went on holding it for waitedMs.
void ShowCatalogueInUse(HWND owner, std::string_view homedir, std::string_view holder, int waitedMs);

// The catalogue's folder cannot be locked (error: an errno value).
void ShowLockFailed(HWND owner, std::string_view homedir, int error);

// Something that is not a plain file stands where the store keeps a file of its own (error: an
// errno value from opening it), so the catalogue is left as it is.
void ShowWorkFileRefused(HWND owner, std::string_view path, int error);

// An interrupted change must be finished before the catalogue can be read, and this program may
// not write to it.
void ShowNeedsRepair(HWND owner, std::string_view homedir);

// The store was opened for reading only.
void ShowReadOnly(HWND owner, std::string_view homedir);

// The companion store at path (full names and fingerprints) cannot be used, for the reason what
// ("it is damaged"); the catalogue's 8.3 names are not affected.
void ShowCompanionUnusable(HWND owner, std::string_view path, std::string_view what);

// path as the host knows it: a DOS path through the drive map, a host path as it is.
std::string ShownPath(std::string_view path);
