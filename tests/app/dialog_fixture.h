#pragma once
// A catalogue made for the test in a fresh home, a stand-in main window as the owner of every box
// and store call, and the Search and Delete templates registered, with message boxes and help
// calls recorded. The whole catalogue is opened over the store, as the window opens it, and both
// are closed again after every test.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/kernel/faults.h"
#include "platform/kernel/wintypes.h"
#include "platform/user/uitest.h"
#include "platform/user/usertypes.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_home.h"

// What the result box shows, as read back from its kept drawing: the fill colour and the text;
// fill -1 and text "(nothing)" when nothing was drawn on it.
struct BoxShown {
  long fill = -1;
  std::string text = "(nothing)";
  bool operator==(const BoxShown&) const = default;
};

// For messages of failed expectations.
std::ostream& operator<<(std::ostream& out, const BoxShown& shown);

inline const BoxShown kCleared{0xFFFFFF, "         "};
inline const BoxShown kWasFound{0x00FF00, "was found"};
inline const BoxShown kNotFound{0x0000FF, "not found"};
inline const BoxShown kDeleted{0x00FF00, "deleted  "};

class MatchDialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // n names "PIC00000", "PIC00001", ..., which sort in that order.
  static std::vector<std::string> Names(int n);

  // Opens the store on a new catalogue of these names (extension "GIF", date "03/06/96"), and the
  // whole catalogue over it.
  void MakeCatalogue(const std::vector<std::string>& names);
  // Opens the store on a catalogue written byte by byte: each record is 30 bytes; and the whole
  // catalogue over it.
  void MakeCatalogueFromRecords(const std::vector<std::string>& records);
  // Opens the whole catalogue (8.3 names and full names) of the store opened in folder.
  void OpenWholeCatalogue(const std::string& folder);

  // Opens FINDBOX with FINDDLGPROC, or DELETBOX with DELDLGPROC, owned by the main window.
  HWND OpenFind();
  HWND OpenDelete();

  HWND Item(int id) const;
  std::vector<std::string> Rows() const;
  std::string EditText() const;

  // What the result box shows now.
  BoxShown ResultBox() const;

  // The catalogue's names, in order, as the store lists them.
  static std::vector<std::string> Catalogue();

  TempHome home;
  MessageRecorder boxes;
  uitest::Session session;
  uitest::HelpRecorder help;
  faults::Scope faultScope;
  HWND hDlg = 0;
};
