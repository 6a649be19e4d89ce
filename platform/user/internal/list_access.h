#pragma once
// What list boxes and combo boxes share for the calls of controls.h and for the harness: rows by
// index, and the bulk add.

#include <span>
#include <string>

#include "platform/user/controls.h"
#include "platform/user/internal/controls.h"

namespace user_internal {

class ListControl : public ControlObject {
 public:
  using ControlObject::ControlObject;
  virtual int rowCount() const = 0;
  virtual std::string rowText(int row) const = 0;
  virtual std::string rowTarget(int row) const = 0;
  virtual LPARAM rowData(int row) const = 0;
  virtual std::vector<int> selectedRows() const = 0;
  virtual int addRows(std::span<const ListRow> rows) = 0;
  // SetListRowPictures: a list box shows them; a combo box has none.
  virtual void setRowPictures(ListRowPicture) {}
};

inline std::shared_ptr<ListControl> FindList(HWND hwnd) { return FindWindowAs<ListControl>(hwnd); }

// Keeps track of changes the program makes, so that they send no notification.
struct ProgramChangeScope {
  explicit ProgramChangeScope(int& depth) : depth(depth) { ++depth; }
  ~ProgramChangeScope() { --depth; }
  int& depth;
};

}  // namespace user_internal
