#pragma once
// The controls of dialog templates and what they do with their messages (numbers in messages.h),
// plus the few calls the Win16 messages cannot carry well: adding many rows in one pass, and
// reading a row into a buffer of known size.
//
// The widgets hold each control's state (text, rows, selection); the layer keeps no second copy.
// Texts are bytes (UTF-8 on screen). Notifications reach the dialog procedure as WM_COMMAND at once.
//
// static  SS_LEFT / SS_CENTER / SS_RIGHT text at the top of its rectangle. Answers WM_SETTEXT and
//         WM_GETTEXT, and keeps what GetDC drew on it (gdi.h).
// button  BS_PUSHBUTTON or BS_DEFPUSHBUTTON. A click, Space, or Enter while it has the focus sends
//         BN_CLICKED. BM_CLICK clicks it (nothing when disabled).
// edit    One line. ES_UPPERCASE enters typed (and pasted) letters in upper case; text set by the
//         program is taken as it is. With ES_AUTOHSCROLL the text scrolls; without it, a typed
//         character that would not fit into the visible width is refused. EN_CHANGE follows every
//         change of the text: by the user, by WM_SETTEXT (even when the text stays the same, e.g.
//         "" over ""), by EM_REPLACESEL. EM_SETSEL, EM_GETSEL, EM_REPLACESEL, EM_LIMITTEXT: see
//         messages.h.
// listbox LBS_SORT keeps the rows sorted by CompareListText (rows of equal order go after the
//         ones present); LBS_EXTENDEDSEL allows several selected rows (Shift and Ctrl with click
//         or arrows), single selection otherwise. With LBS_NOTIFY the user's selection changes
//         send LBN_SELCHANGE and a double-click LBN_DBLCLK (after the LBN_SELCHANGE of its first
//         click). The program's own changes (LB_SETSEL, LB_SETCURSEL, adding, deleting) send
//         nothing. Each row has a text, a value (LB_SETITEMDATA, 0 to begin with) and a target
//         (LB_SETTARGET), all of which move with the row when the list re-sorts.
//         LB_DIR adds its rows in one pass (see below).
// combo   CBS_DROPDOWNLIST: a list to choose from, not sorted unless CBS_SORT, no row selected
//         until one is chosen (adding rows selects none). The user's choice of another row sends
//         CBN_SELCHANGE; CB_SETCURSEL and CB_SELECTSTRING send nothing.
//
// LB_DIR / CB_DIR with a DOS pattern such as "C:\tavro\*.*", whose folder part is found through
// the kernel's drive map (HostPath); a folder that does not exist or cannot be read gives no rows
// and no error:
//   DDL_READWRITE (0)          regular files (or links to them) whose names do not begin with "."
//                              and match the last component: "*" any run, "?" one character,
//                              letters without regard to case; a pattern with a dot matches the
//                              part before the file's last dot and the part after it separately
//                              ("*.*" matches names without a dot too), one without a dot the whole
//                              name. Rows are the names as on disk; each row's target is the same.
//   DDL_DIRECTORY              adds "[name]" for each folder (or link to one) not beginning with
//                              "." (target: name), and "[..]" (target "..") unless the folder is a
//                              drive's root; DDL_EXCLUSIVE leaves the files out.
//   DDL_DRIVES                 adds "[-c-]" (lower-case letter; target "C:") per mapped drive, in
//                              letter order; DDL_EXCLUSIVE leaves files and folders out.
//   Returns the index of the last row of the list afterwards, or LB_ERR / CB_ERR when nothing was
//   added.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/wintypes.h"

// The order of sorted lists: byte by byte as unsigned characters, with a-z taken as A-Z.
// Negative, zero or positive.
int CompareListText(std::string_view first, std::string_view second);

struct ListRow {
  std::string text;
  std::string target;  // what the row stands for (see LB_GETTARGET); may be empty
  LPARAM data = 0;     // the row's value (LB_GETITEMDATA)
  friend bool operator==(const ListRow&, const ListRow&) = default;
};

// Adds rows to a list box or combo box in one pass: a sorted list merges them in order (as if each
// had been added with LB_ADDSTRING, in the order given), any other appends them. The selection
// stays on the rows it was on. Returns the number of rows afterwards, or LB_ERR when list is not a
// list or combo box.
int ListBoxAddRows(HWND list, std::span<const ListRow> rows);

// The text and the target of a row, whole; empty for a row that does not exist.
std::string ListBoxRowText(HWND list, int row);
std::string ListBoxRowTarget(HWND list, int row);

// A picture for the rows of a list box: when the pointer rests on a row, its tooltip shows the
// picture that rowPicture gives for it (a JPEG's bytes) above the row's whole text; a row without
// one (empty bytes) keeps the tooltip it had. Asked only then, so that a list of many rows costs
// nothing more to fill. An empty function takes the pictures away.
using ListRowPicture = std::function<std::vector<std::uint8_t>(int row)>;
void SetListRowPictures(HWND list, ListRowPicture rowPicture);

// LB_GETTEXT (or CB_GETLBTEXT) into a buffer of size bytes: at most size - 1 bytes and a
// terminator. Returns the bytes copied, or LB_ERR for a row that does not exist.
int ListBoxGetTextN(HWND list, int row, LPSTR buffer, int size);
