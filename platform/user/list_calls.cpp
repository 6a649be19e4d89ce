/*
 * Finds the list behind a handle and forwards the call to it; when there is none, the answer is -1
 * or an empty string, or nothing happens.
 */
#include "platform/user/controls.h"
#include "platform/user/internal/list_access.h"
#include "platform/user/internal/text.h"

using namespace user_internal;

int ListBoxAddRows(HWND list, std::span<const ListRow> rows) {
  auto control = FindList(list);
  return control ? control->addRows(rows) : -1;
}

void SetListRowPictures(HWND list, ListRowPicture rowPicture) {
  if (auto control = FindList(list)) control->setRowPictures(std::move(rowPicture));
}

std::string ListBoxRowText(HWND list, int row) {
  auto control = FindList(list);
  return control ? control->rowText(row) : std::string();
}

std::string ListBoxRowTarget(HWND list, int row) {
  auto control = FindList(list);
  return control ? control->rowTarget(row) : std::string();
}

int ListBoxGetTextN(HWND list, int row, LPSTR buffer, int size) {
  auto control = FindList(list);
  // Emptied before the row is checked, so that a failed call leaves "" and not old text; -1 then
  // tells a missing row from an empty one.
  if (buffer && size > 0) buffer[0] = '\0';
  if (!control || row < 0 || row >= control->rowCount()) return -1;
  return CopyOut(control->rowText(row), buffer, size);
}
