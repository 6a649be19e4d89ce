#include "platform/user/internal/listbox_model.h"

#include <algorithm>
#include <numeric>

#include "platform/user/internal/text.h"

namespace user_internal {

namespace {

bool Before(const ListRow& a, const ListRow& b) { return CompareListText(a.text, b.text) < 0; }

}  // namespace

int ListBoxModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !valid(index.row())) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return ToQt(row(index.row()).text);
  return {};
}

int ListBoxModel::add(ListRow added) {
  int index = count();
  if (sorted_) {
    auto at = std::upper_bound(rows_.begin(), rows_.end(), added, Before);
    index = static_cast<int>(at - rows_.begin());
  }
  return insert(index, std::move(added));
}

int ListBoxModel::insert(int index, ListRow added) {
  if (index == -1) index = count();
  if (index < 0 || index > count()) return -1;
  beginInsertRows(QModelIndex(), index, index);
  rows_.insert(rows_.begin() + index, std::move(added));
  endInsertRows();
  return index;
}

bool ListBoxModel::remove(int index) {
  if (!valid(index)) return false;
  beginRemoveRows(QModelIndex(), index, index);
  rows_.erase(rows_.begin() + index);
  endRemoveRows();
  return true;
}

void ListBoxModel::clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

void ListBoxModel::addAll(std::span<const ListRow> added) {
  if (added.empty()) return;
  int first = count();
  if (sorted_ && first == 0) {
    // Filling an empty list, the common case: sort first and insert once.
    std::vector<ListRow> fresh(added.begin(), added.end());
    std::stable_sort(fresh.begin(), fresh.end(), Before);
    beginInsertRows(QModelIndex(), 0, static_cast<int>(fresh.size()) - 1);
    rows_ = std::move(fresh);
    endInsertRows();
    return;
  }
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(added.size()) - 1);
  rows_.insert(rows_.end(), added.begin(), added.end());
  endInsertRows();
  if (!sorted_) return;

  // The new rows are now at the end: sort them (stably, so equal rows keep the order given) and
  // merge them in after the equal rows already there, as one add at a time would have put them.
  std::vector<int> order(rows_.size());
  std::iota(order.begin(), order.end(), 0);
  auto byText = [this](int a, int b) { return Before(rows_[static_cast<std::size_t>(a)], rows_[static_cast<std::size_t>(b)]); };
  std::stable_sort(order.begin() + first, order.end(), byText);
  std::inplace_merge(order.begin(), order.begin() + first, order.end(), byText);

  bool moved = false;
  for (std::size_t i = 0; i < order.size() && !moved; ++i) moved = order[i] != static_cast<int>(i);
  if (!moved) return;

  emit layoutAboutToBeChanged();
  std::vector<ListRow> sortedRows;
  sortedRows.reserve(rows_.size());
  std::vector<int> newIndexOf(rows_.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    sortedRows.push_back(std::move(rows_[static_cast<std::size_t>(order[i])]));
    newIndexOf[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
  }
  rows_ = std::move(sortedRows);
  // The selection and the caret are persistent indexes: they move with their rows.
  QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& index : from) {
    to.append(index.isValid() ? createIndex(newIndexOf[static_cast<std::size_t>(index.row())], 0) : QModelIndex());
  }
  changePersistentIndexList(from, to);
  emit layoutChanged();
}

}  // namespace user_internal
