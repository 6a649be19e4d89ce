#include "platform/user/internal/list_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

#include "platform/user/internal/listbox_model.h"
#include "platform/user/internal/text.h"

namespace user_internal {

namespace {

// The blank the style leaves on each side of a row's text.
int TextMargins(const QWidget* view) {
  const QStyle* style = view->style();
  return 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
}

}  // namespace

ListRowDelegate::ListRowDelegate(QAbstractItemView* view, ListBoxModel* model, bool sideways)
    : QStyledItemDelegate(view), view_(view), model_(model), sideways_(sideways) {
  connect(model, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { measure(first, last); });
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    widestText_ = 0;
    measure(0, model_->count() - 1);
  });
}

void ListRowDelegate::measure(int first, int last) {
  // A folder can hold 100,000 files: each row is measured from a table of character widths, not
  // laid out as text, which would cost more than filling the list. Kerning is left out; the
  // scroll range is a pixel or two wider for it at most.
  if (!advancesKnown_) {
    const QFontMetrics metrics(view_->font());
    for (int c = 0; c < 256; ++c) {
      advances_[static_cast<std::size_t>(c)] = c < 0x80 ? metrics.horizontalAdvance(QChar(c)) : metrics.maxWidth();
    }
    advancesKnown_ = true;
  }
  for (int row = std::max(0, first); row <= last && model_->valid(row); ++row) {
    int width = 0;
    for (unsigned char c : model_->row(row).text) width += advances_[c];
    widestText_ = std::max(widestText_, width);
  }
}

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Rows are of one size (the view asks for the first row only), as wide as the widest text, or
  // as the list where it does not scroll sideways.
  QSize hint = QStyledItemDelegate::sizeHint(option, index);
  hint.setWidth(std::max(hint.width(), widestText_ + TextMargins(view_)));
  if (!sideways_) hint.setWidth(std::min(hint.width(), view_->viewport()->width()));
  return hint;
}

bool ListRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
  if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid()) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  const QString text = index.data(Qt::DisplayRole).toString();
  if (rowPicture_) {
    const std::vector<std::uint8_t> jpeg = rowPicture_(index.row());
    if (!jpeg.empty()) {
      QToolTip::showText(event->globalPos(), PictureTip(jpeg, text), view->viewport(), option.rect);
      return true;
    }
  }
  // The part of the row the list shows, against the room its text needs from the row's left edge.
  const int needed = option.rect.left() + option.fontMetrics.horizontalAdvance(text) + TextMargins(view);
  if (needed > view->viewport()->width() || option.rect.left() < 0) {
    QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
  } else {
    QToolTip::hideText();
  }
  return true;
}

QString ListRowDelegate::PictureTip(const std::vector<std::uint8_t>& jpeg, const QString& text) {
  const QByteArray bytes(reinterpret_cast<const char*>(jpeg.data()), static_cast<qsizetype>(jpeg.size()));
  return "<img src=\"data:image/jpeg;base64," + QString::fromLatin1(bytes.toBase64()) + "\"><br>" + text.toHtmlEscaped();
}

}  // namespace user_internal
