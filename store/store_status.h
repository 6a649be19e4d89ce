#pragma once
// What an operation of the catalogue store came to. The store's core shows nothing: it returns a
// status, and the edge (ShowStatus in storemsg.h, for the window's Fcp calls; the command-line
// tool, which reads it) decides what the user is told. A status that failed carries exactly the
// text the user is to be shown: a numbered text of the message catalogue ("FCP012 ..."), or a text
// of the store's own that names the folder or file.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

struct StoreStatus {
  enum class Kind : unsigned char {
    Ok,
    Failed,  // a file, memory or the catalogue's own state let the operation down
    Busy,    // another program held the catalogue for longer than the wait: busy, not broken
  };
  Kind kind = Kind::Ok;
  UINT message = 0;   // the number of the catalogue text to show, or 0 when text says it
  std::string text;   // the store's own text, when message is 0
  int error = 0;      // errno of the call that failed, where one did

  bool ok() const { return kind == Kind::Ok; }
  bool failed() const { return kind != Kind::Ok; }
  bool busy() const { return kind == Kind::Busy; }

  static StoreStatus Numbered(UINT number, int error = 0) { return {Kind::Failed, number, {}, error}; }
  static StoreStatus Text(std::string what, int error = 0) { return {Kind::Failed, 0, std::move(what), error}; }
  static StoreStatus InUse(std::string what) { return {Kind::Busy, 0, std::move(what), 0}; }
  // A failure with nothing to tell: the catalogue is not open, or the call was not one to make.
  static StoreStatus Closed() { return {Kind::Failed, 0, {}, 0}; }
};

// An answer of the store: what it found or did, and how the operation went. The result is only
// meaningful as documented for each operation when status failed.
template <class Result>
struct StoreAnswer {
  Result result{};
  StoreStatus status;
};

// What one call told when it may meet more than one failure: a batch of adds that fails in the
// companion store and then in the 8.3 store, a lookup that reads both. Each failure in the order
// it was met, each one message for the window, as such a call has always shown them. Empty when
// the call met none: a name that is not there is an answer, not a failure.
struct StoreStatuses {
  std::vector<StoreStatus> failures;

  bool ok() const { return failures.empty(); }
  bool failed() const { return !ok(); }
  // The first failure met (the one a caller that tells one reason tells); an ok status when none.
  const StoreStatus& first() const;
  // Keeps status when it failed, and gives it back, so that a call can go on by it.
  const StoreStatus& Add(const StoreStatus& status);
  void Add(const StoreStatuses& more);
};

// The texts of the store's own, which the 16-bit program had no need of: each names the folder or
// file as the host knows it (ShownPath), and the system's reason where there is one.

// Another program holds the catalogue in homedir, and went on holding it for waitedMs.
std::string CatalogueInUseText(std::string_view homedir, std::string_view holder, int waitedMs);
// The catalogue's folder cannot be locked (error: an errno value).
std::string LockFailedText(std::string_view homedir, int error);
// Something that is not a plain file stands where the store keeps a file of its own (error: an
// errno value from opening it), so the catalogue is left as it is.
std::string WorkFileRefusedText(std::string_view path, int error);
// An interrupted change must be finished before the catalogue can be read, and this program may
// not write to it.
std::string NeedsRepairText(std::string_view homedir);
// The store was opened for reading only.
std::string ReadOnlyText(std::string_view homedir);
// The companion store at path (full names and fingerprints) cannot be used, for the reason what
// ("it is damaged"); the catalogue's 8.3 names are not affected.
std::string CompanionUnusableText(std::string_view path, std::string_view what);

// path as the host knows it: a DOS path through the drive map, a host path as it is.
std::string ShownPath(std::string_view path);

// The edge: shows what a failed status says, as the store's own message box (captioned
// "TavroLin", the information icon, one OK button) owned by owner; nothing for a status that did
// not fail or has nothing to tell. The window's Fcp calls and the command-line tool show through it.
void ShowStatus(HWND owner, const StoreStatus& status);
// Shows each failure of statuses in turn, as ShowStatus shows one.
void ShowStatus(HWND owner, const StoreStatuses& statuses);
