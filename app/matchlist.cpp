#include "app/matchlist.h"

#include <algorithm>
#include <vector>

#include "platform/kernel/lstr.h"
#include "platform/kernel/memory.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/gdi.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "resources/ui/findbox.h"
#include "shell/TAVROLIN.h"
#include "store/full_catalogue.h"

namespace {

// "INF034 error on local memory allocate"
constexpr UINT kNoLocalMemory = 34;

}  // namespace

MatchBlock::MatchBlock() {
  hMem_ = LocalAlloc(LMEM_MOVEABLE, kMatchCount * sizeof(tabform));
  if (hMem_ != nullptr) slots_ = static_cast<tabform*>(LocalLock(hMem_));
}

MatchBlock::~MatchBlock() {
  if (hMem_ == nullptr) return;
  if (slots_ != nullptr) LocalUnlock(hMem_);
  LocalFree(hMem_);
}

std::string NameEditText(HWND hDlg) {
  const HWND hEdit = GetDlgItem(hDlg, kNameEditId);
  std::string text(static_cast<std::size_t>(std::max(0, GetWindowTextLength(hEdit))), '\0');
  text.resize(static_cast<std::size_t>(GetWindowText(hEdit, text.data(), static_cast<int>(text.size()) + 1)));
  return text;
}

std::optional<TypedLookup> ReadLookup(HWND hDlg, EmptyText empty) {
  return LookupInCatalogue(NameEditText(hDlg), empty);
}

namespace {

// One row of the match list: the text shown, and whether it is a full name, which is then also
// the row's target.
struct MatchRow {
  std::string text;
  bool full = false;
};

// The names from start on, at most count, in catalogue order: the store's one listing of both
// kinds, whose 8.3 names come through the block as Fcplist has always written them.
std::vector<MatchRow> Matches(const MatchBlock& block, const TypedLookup& start, int count) {
  std::vector<MatchRow> rows;
  for (fullcat::Entry& entry :
       fullcat::List(hwnd, start.name, AskedOf(start), count, fullcat::ListDetail::Names, block.matches())) {
    rows.push_back({std::move(entry.name), entry.full});
  }
  return rows;
}

bool ListHoldsFullNames(HWND hList) {
  const int count = static_cast<int>(SendMessage(hList, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    if (SendMessage(hList, LB_GETTARGETLEN, static_cast<WPARAM>(row), 0) > 0) return true;
  }
  return false;
}

// Adds rows to the list: sorted by the list itself while it shows only 8.3 names, as it always
// has; appended in the order given once a full name is among them.
void AddRows(HWND hList, const std::vector<MatchRow>& rows) {
  const bool inOrder =
      std::any_of(rows.begin(), rows.end(), [](const MatchRow& row) { return row.full; }) || ListHoldsFullNames(hList);
  for (const MatchRow& row : rows) {
    const LPARAM text = reinterpret_cast<LPARAM>(row.text.c_str());
    if (!inOrder) {
      SendMessage(hList, LB_ADDSTRING, 0, text);
      continue;
    }
    const LRESULT at = SendMessage(hList, LB_INSERTSTRING, static_cast<WPARAM>(-1), text);
    if (row.full && at >= 0) SendMessage(hList, LB_SETTARGET, static_cast<WPARAM>(at), text);
  }
}

}  // namespace

std::string RowFullName(HWND hList, int row) { return ListBoxRowTarget(hList, row); }

BOOL ListFill(HWND hDlg, const TypedLookup& start, EmptyList when) {
  if (when == EmptyList::BeforeBlock) SendDlgItemMessage(hDlg, kMatchListId, LB_RESETCONTENT, 0, 0);

  MatchBlock block;
  if (!block) {
    ErrMsg(hwnd, kNoLocalMemory);
    return FALSE;
  }
  if (when == EmptyList::OnceLocked) SendDlgItemMessage(hDlg, kMatchListId, LB_RESETCONTENT, 0, 0);
  AddRows(GetDlgItem(hDlg, kMatchListId), Matches(block, start, kMatchCount));
  return TRUE;
}

BOOL ListMore(HWND hDlg) {
  const HWND hList = GetDlgItem(hDlg, kMatchListId);
  const int count = static_cast<int>(SendMessage(hList, LB_GETCOUNT, 0, 0));
  if (count <= 0) return TRUE;

  // The list goes on after its last row, which the store lists first again (after the full names
  // of its base that sort before it, where there are such) and which is passed over.
  fullcat::Entry last;
  last.name = RowFullName(hList, count - 1);
  last.full = !last.name.empty();
  if (!last.full) {
    char szRow[80];
    ListBoxGetTextN(hList, count - 1, szRow, sizeof szRow);
    char picid[9];
    lstrcpyn(picid, szRow);
    last.base = picid;
  }

  MatchBlock block;
  if (!block) {
    ErrMsg(hwnd, kNoLocalMemory);
    return FALSE;
  }
  std::vector<MatchRow> rows;
  for (fullcat::Entry& entry :
       fullcat::ListAfter(hwnd, last, 1, kMatchCount - 1, fullcat::ListDetail::Names, block.matches())) {
    rows.push_back({std::move(entry.name), entry.full});
  }
  AddRows(hList, rows);
  return TRUE;
}

void ShowResult(HWND hDlg, COLORREF colour, const char (&text)[10]) {
  const HWND hBox = GetDlgItem(hDlg, kResultBoxId);
  const HDC hDC = GetDC(hBox);
  RECT rect;
  GetClientRect(hBox, &rect);

  const HBRUSH hBrush = CreateSolidBrush(colour);
  const HGDIOBJ hOldBrush = SelectObject(hDC, hBrush);

  // The context's default pen gives the one-pixel black outline.
  Rectangle(hDC, rect.left, rect.top, rect.right, rect.bottom);

  // DT_CENTER alone: one line, centred across the box with its blanks, at the top.
  SetBkMode(hDC, TRANSPARENT);
  DrawText(hDC, text, 9, &rect, DT_CENTER);

  SelectObject(hDC, hOldBrush);
  DeleteObject(hBrush);
  ReleaseDC(hBox, hDC);
}

void EditFill(HWND hDlg) {
  // With EmptyText::Blank there is always a lookup.
  const std::optional<TypedLookup> start = ReadLookup(hDlg, EmptyText::Blank);
  if (!start || !ListFill(hDlg, *start, EmptyList::OnceLocked)) return;
  ShowResult(hDlg, kClearedColour, kClearedText);
}
