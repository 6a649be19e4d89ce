#include "app/window/matchlist.h"

#include <string_view>

#include "app/TAVROLIN.h"
#include "platform/kernel/lstr.h"
#include "platform/kernel/memory.h"
#include "platform/user/dialog.h"
#include "platform/user/gdi.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "resources/ui/findbox.h"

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

bool ReadKey(HWND hDlg, EmptyText empty, recform& key) {
  char text[kKeyTextBuffer];
  const UINT length = GetDlgItemText(hDlg, kNameEditId, text, sizeof text);
  return KeyRule(std::string_view(text, length), empty, key.picid);
}

BOOL ListFill(HWND hDlg, const recform& key, EmptyList when) {
  if (when == EmptyList::BeforeBlock) SendDlgItemMessage(hDlg, kMatchListId, LB_RESETCONTENT, 0, 0);

  MatchBlock block;
  if (!block) {
    ErrMsg(hwnd, kNoLocalMemory);
    return FALSE;
  }
  if (when == EmptyList::OnceLocked) SendDlgItemMessage(hDlg, kMatchListId, LB_RESETCONTENT, 0, 0);

  // After a find the key is the stored record, whose picid the store may have entered as "BADREC"
  // because it is empty or fills all 9 bytes; the store is given at most its first 8 characters.
  char start[sizeof key.picid];
  lstrcpyn(start, key.picid);

  const auto matches = block.matches();
  const int n = Fcplist(hwnd, start, matches.data(), kMatchCount);
  for (int i = 0; i < n; ++i) {
    SendDlgItemMessage(hDlg, kMatchListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(matches[i].picid));
  }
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
  recform key{};
  ReadKey(hDlg, EmptyText::Blank, key);
  if (!ListFill(hDlg, key, EmptyList::OnceLocked)) return;
  ShowResult(hDlg, kClearedColour, kClearedText);
}
