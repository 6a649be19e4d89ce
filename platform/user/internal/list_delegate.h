#pragma once
// How a list box draws its rows beyond Qt's default: in a list with a horizontal scroll bar every row
// as wide as the widest one, so that it scrolls as far as its longest text; in any other list no row
// wider than the list, so that a long text is shortened where the view draws it (the view's elide
// mode); and a tooltip with the whole text over a row that is cut or shortened (none over a row that
// shows whole).

#include <QStyledItemDelegate>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QAbstractItemView;

namespace user_internal {

class ListBoxModel;

class ListRowDelegate : public QStyledItemDelegate {
 public:
  // Measures the rows of model as view draws them; both must outlive the delegate (they do: the
  // view owns all three).
  // sideways: the list scrolls sideways (rows as wide as the widest), else rows fit its width.
  ListRowDelegate(QAbstractItemView* view, ListBoxModel* model, bool sideways);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // The picture of each row, for its tooltip (SetListRowPictures).
  void setRowPicture(std::function<std::vector<std::uint8_t>(int row)> rowPicture) { rowPicture_ = std::move(rowPicture); }
  // The tooltip of a row with a picture: the picture above the whole text, as rich text.
  static QString PictureTip(const std::vector<std::uint8_t>& jpeg, const QString& text);

 private:
  void measure(int first, int last);

  QAbstractItemView* view_;
  ListBoxModel* model_;
  bool sideways_;
  // The widest text of the rows added since the last reset. A removed row leaves it as it was:
  // a little room to spare in the scroll range, and no pass over every row at each removal.
  int widestText_ = 0;
  // The advance of each byte in the view's font (bytes past ASCII: the widest character).
  std::array<int, 256> advances_{};
  bool advancesKnown_ = false;
  std::function<std::vector<std::uint8_t>(int row)> rowPicture_;
};

}  // namespace user_internal
