#pragma once
// How a list box draws its rows beyond Qt's default: every row as wide as the widest one, so that a
// list with a horizontal scroll bar scrolls as far as its longest text, and a tooltip with the whole
// text over a row that is cut at the list's edge (and none over a row that shows whole).

#include <QStyledItemDelegate>
#include <array>

class QAbstractItemView;

namespace user_internal {

class ListBoxModel;

class ListRowDelegate : public QStyledItemDelegate {
 public:
  // Measures the rows of model as view draws them; both must outlive the delegate (they do: the
  // view owns all three).
  ListRowDelegate(QAbstractItemView* view, ListBoxModel* model);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  void measure(int first, int last);

  QAbstractItemView* view_;
  ListBoxModel* model_;
  // The widest text of the rows added since the last reset. A removed row leaves it as it was:
  // a little room to spare in the scroll range, and no pass over every row at each removal.
  int widestText_ = 0;
  // The advance of each byte in the view's font (bytes past ASCII: the widest character).
  std::array<int, 256> advances_{};
  bool advancesKnown_ = false;
};

}  // namespace user_internal
