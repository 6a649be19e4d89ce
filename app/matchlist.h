#pragma once
// What the Search and Delete dialogs share: the key read from the name edit, the match list that
// shows 16 catalogue names from a key on, and the result box painted beside the edit.
//
// Every store call and message box here is owned by the main window (hwnd of shell/TAVROLIN.h),
// never by the dialog. The list is filled through a match block of 16 tabform slots that is taken
// from the local heap for one step and freed before the step ends.

#include <optional>
#include <span>
#include <string>

#include "platform/kernel/wintypes.h"
#include "platform/user/usertypes.h"
#include "shell/keyrule.h"
#include "shell/typedname.h"
#include "store/FCP.h"

// The names one fill asks the store for, and so the slots of a match block (16 x 16 = 256 bytes).
inline constexpr int kMatchCount = 16;

// The states of the result box: its fill colour and its text of exactly nine characters, drawn
// black over the fill.
inline constexpr COLORREF kClearedColour = RGB(255, 255, 255);
inline constexpr COLORREF kFoundColour = RGB(0, 255, 0);
inline constexpr COLORREF kNotFoundColour = RGB(255, 0, 0);
inline constexpr char kClearedText[] = "         ";
inline constexpr char kFoundText[] = "was found";
inline constexpr char kNotFoundText[] = "not found";
inline constexpr char kDeletedText[] = "deleted  ";

// 256 bytes of the local heap (LocalAlloc, LMEM_MOVEABLE), locked while the object lives and then
// unlocked and freed. When the heap refuses the block, the object holds nothing and converts to
// false; the caller shows message 34.
class MatchBlock {
 public:
  MatchBlock();
  ~MatchBlock();
  MatchBlock(const MatchBlock&) = delete;
  MatchBlock& operator=(const MatchBlock&) = delete;

  explicit operator bool() const { return slots_ != nullptr; }

  // The 16 slots. REQUIRES: the block was granted. (Not "slots": Qt reserves that word.)
  std::span<tabform, kMatchCount> matches() const { return std::span<tabform, kMatchCount>(slots_, kMatchCount); }

 private:
  HLOCAL hMem_ = nullptr;
  tabform* slots_ = nullptr;
};

// The whole text of edit 104.
std::string NameEditText(HWND hDlg);

// The lookup for the text of edit 104 (shell/typedname.h): the key rule's key, or a full name whole.
// Nothing when the edit is empty and empty is Refuse.
std::optional<TypedLookup> ReadLookup(HWND hDlg, EmptyText empty);

// When ListFill empties list 105: once its block is granted (EditFill: a refused block leaves the
// rows that were there), or before it asks for one (Search and Delete: the list stays empty).
enum class EmptyList { OnceLocked, BeforeBlock };

// Fills list 105 with the names that the catalogue lists from start on, at most 16, in catalogue
// order (fullcat::List, the one listing of both kinds). The 8.3 names come through the block from
// Fcplist as they always have, one LB_ADDSTRING each; when full names are among them (only a
// catalogue that holds some has them to show), every row of the list is appended in the store's
// order instead, since the list's own sorting does not know how full names sort. A full name's row
// shows the name as catalogued and has it as its target.
// Returns FALSE after message 34 when the local heap refused the block.
BOOL ListFill(HWND hDlg, const TypedLookup& start, EmptyList when);

// More: appends the up to 15 names that follow the list's last row. Returns FALSE after message 34
// when the local heap refused the block.
BOOL ListMore(HWND hDlg);

// The full name that a row of list 105 stands for, or "" for a row of an 8.3 name.
std::string RowFullName(HWND hList, int row);

// Paints result box 114: the whole client rectangle filled with colour and outlined one pixel
// black, and the nine characters of text centred across its top in black, drawn transparently.
// The layer keeps the drawing on the control, so it outlives covering and resizing.
void ShowResult(HWND hDlg, COLORREF colour, const char (&text)[10]);

// What both dialogs do on every change of the edit's text: lists from the key (a single blank for
// an empty edit) and clears the result box. A refused block leaves list and box as they were.
void EditFill(HWND hDlg);
