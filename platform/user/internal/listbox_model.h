#pragma once
// The rows of a list box: the only copy of them, kept as the program's bytes with each row's value
// and target, shown through Qt's model/view so that 100,000 rows cost one pass to fill.

#include <QAbstractListModel>
#include <span>
#include <vector>

#include "platform/user/controls.h"

namespace user_internal {

class ListBoxModel : public QAbstractListModel {
 public:
  explicit ListBoxModel(bool sorted, QObject* parent) : QAbstractListModel(parent), sorted_(sorted) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  int count() const { return static_cast<int>(rows_.size()); }
  bool valid(int row) const { return row >= 0 && row < count(); }
  const ListRow& row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  ListRow& row(int row) { return rows_[static_cast<std::size_t>(row)]; }

  // Adds one row: in sort order (after rows of equal order) when sorted, else at the end.
  // Returns its index.
  int add(ListRow row);
  // Puts a row at index (-1 or the count: the end) whatever the order. Returns it, or -1.
  int insert(int index, ListRow row);
  // Removes a row; false when it does not exist.
  bool remove(int index);
  void clear();
  // Adds many rows in one pass, as if add() had been called for each in turn.
  void addAll(std::span<const ListRow> rows);

 private:
  bool sorted_;
  std::vector<ListRow> rows_;
};

}  // namespace user_internal
