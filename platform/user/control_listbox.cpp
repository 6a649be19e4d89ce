// List boxes: a QListView over the rows of a ListBoxModel.

#include <QItemSelectionModel>
#include <QListView>
#include <QScrollBar>
#include <algorithm>

#include "platform/user/internal/dir_listing.h"
#include "platform/user/internal/list_delegate.h"
#include "platform/user/internal/list_access.h"
#include "platform/user/internal/listbox_model.h"
#include "platform/user/internal/text.h"
#include "platform/user/styles.h"

namespace user_internal {

namespace {

// The rows live in the model, the selection in the view's selection model, and the drawing in the
// delegate. Messages from the program change the first two under a raised programChanges_, so the
// dialog hears of the user's selection changes but not of the program's own.
class ListBoxControl : public ListControl {
 public:
  using ListControl::ListControl;

  void create(QWidget* parent, const DialogItem&, const QFont& font, const QRect& geometry) override {
    auto* view = new QListView(parent);
    view_ = view;
    // The view is the model's parent, so both go together, and model_ and view_ become null by
    // themselves.
    model_ = new ListBoxModel(style() & LBS_SORT, view);
    view->setModel(model_);
    // Lets the view measure one row and use its size for all of them, which keeps long lists fast.
    // It holds only as long as all rows have the same height.
    view->setUniformItemSizes(true);
    // A list with a horizontal scroll bar scrolls as far as its widest row; in any other list a
    // name too long for it is shortened in the middle, so that its start and its end (a camera's
    // counter, the extension) both show. Either way its tooltip shows it whole.
    const bool sideways = style() & WS_HSCROLL;
    view->setTextElideMode(sideways ? Qt::ElideNone : Qt::ElideMiddle);
    delegate_ = new ListRowDelegate(view, model_, sideways);
    view->setItemDelegate(delegate_);
    // Rows are laid out again when the list changes size, so a list that grows shows more of them.
    view->setResizeMode(QListView::Adjust);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false);
    view->setSelectionMode(multiple() ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    view->setHorizontalScrollBarPolicy((style() & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Without WS_VSCROLL there is no bar at all, even when rows overflow. With it,
    // LBS_DISABLENOSCROLL keeps the bar in place when there is nothing to scroll; otherwise it
    // appears on demand.
    if (!(style() & WS_VSCROLL)) view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else if (style() & LBS_DISABLENOSCROLL) view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    else view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (style() & WS_BORDER) {
      view->setFrameStyle(QFrame::Box | QFrame::Plain);
      view->setLineWidth(1);
    } else {
      view->setFrameStyle(QFrame::NoFrame);
    }
    HWND hwnd = handle();
    // Must come after setModel(), which creates the selection model; a later setModel() would
    // replace it and lose this connection. LBN_SELCHANGE is sent only to dialogs that asked for it
    // with LBS_NOTIFY.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view, [hwnd] {
      auto control = FindWindowAs<ListBoxControl>(hwnd);
      if (control && control->programChanges_ == 0 && (control->style() & LBS_NOTIFY)) control->notify(LBN_SELCHANGE);
    });
    // The counter is not consulted here, because a double click comes from the user and not from a
    // program change.
    QObject::connect(view, &QAbstractItemView::doubleClicked, view, [hwnd](const QModelIndex& index) {
      auto control = FindWindowAs<ListBoxControl>(hwnd);
      if (control && index.isValid() && (control->style() & LBS_NOTIFY)) control->notify(LBN_DBLCLK);
    });
    // The order of these three steps matters: the row height depends on the font, and fitToRows()
    // depends on the row height.
    view->setFont(font);
    measureRow(view);
    adopt(view, font, fitToRows(view, geometry));
  }

  // A new size is cut to whole rows again, so the list can end up shorter than the dialog asked
  // for.
  void place(const QRect& geometry) override {
    if (view_) view_->setGeometry(fitToRows(view_, geometry));
  }

  // The rows are drawn in the viewport; the view around it also holds the frame and the scroll
  // bars.
  QWidget* clientWidget() const override { return view_ ? view_->viewport() : nullptr; }

  int rowCount() const override { return model_ ? model_->count() : 0; }
  std::string rowText(int row) const override { return model_ && model_->valid(row) ? model_->row(row).text : std::string(); }
  std::string rowTarget(int row) const override {
    return model_ && model_->valid(row) ? model_->row(row).target : std::string();
  }
  LPARAM rowData(int row) const override { return model_ && model_->valid(row) ? model_->row(row).data : 0; }

  // Gives the rows in ascending order and without duplicates, which LB_GETSELITEMS and
  // LB_GETSELCOUNT rely on.
  std::vector<int> selectedRows() const override {
    std::vector<int> rows;
    if (!view_) return rows;
    // Ranges may overlap; collect them, then merge.
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& range : view_->selectionModel()->selection()) {
      ranges.emplace_back(range.top(), range.bottom());
    }
    // The merge below only moves forward, so the ranges must be in order of their first row.
    std::sort(ranges.begin(), ranges.end());
    int next = 0;
    for (auto [top, bottom] : ranges) {
      // next is the first row not yet covered. For ranges 2-5 and 4-7 the first adds 2 to 5 and
      // sets next to 6; the second then starts at max(4, 6) and adds 6 and 7.
      for (int row = std::max(top, next); row <= bottom; ++row) rows.push_back(row);
      next = std::max(next, bottom + 1);
    }
    return rows;
  }

  // Hands all rows to the model in one call and returns the new total, not the number added.
  int addRows(std::span<const ListRow> rows) override {
    if (!model_) return LB_ERR;
    ProgramChangeScope change(programChanges_);
    model_->addAll(rows);
    return model_->count();
  }

  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Once the widget is gone, LB_GETCOUNT reports an error, while other messages quietly answer
    // 0.
    if (!model_ || !view_) return message == LB_GETCOUNT ? LB_ERR : 0;
    ProgramChangeScope change(programChanges_);
    // Turns a wParam of -1 back into a signed row. LB_SETSEL, LB_GETSELITEMS and LB_DIR use wParam
    // for something else and do not read row.
    int row = static_cast<int>(static_cast<LPARAM>(wParam));
    switch (message) {
      case LB_ADDSTRING:
        return model_->add(ListRow{TextOf(lParam), {}, 0});
      case LB_INSERTSTRING: {
        // The model decides whether the place is valid; any negative answer becomes LB_ERR.
        int at = model_->insert(row, ListRow{TextOf(lParam), {}, 0});
        return at < 0 ? LB_ERR : at;
      }
      case LB_DELETESTRING: {
        if (!model_->valid(row)) return LB_ERR;
        // Asked before the removal, because afterwards the same number stands for the row that
        // moved up.
        bool wasSelected = selection()->isRowSelected(row, QModelIndex());
        model_->remove(row);
        // Qt's view selects the row that takes a deleted current row's place; a list box
        // deleting its selected row has no selection.
        if (!multiple() && wasSelected) {
          selection()->clearSelection();
          selection()->clearCurrentIndex();
        }
        return model_->count();
      }
      case LB_RESETCONTENT:
        model_->clear();
        return 0;
      case LB_GETCOUNT:
        return model_->count();
      case LB_GETTEXT:
        // The caller's buffer must hold the whole text, as no size is passed; LB_GETTEXTLEN gives
        // the length beforehand.
        return model_->valid(row) ? CopyOutWhole(model_->row(row).text, reinterpret_cast<LPSTR>(lParam)) : LB_ERR;
      case LB_GETTEXTLEN:
        return model_->valid(row) ? static_cast<LRESULT>(model_->row(row).text.size()) : LB_ERR;
      case LB_GETTARGET:
        return model_->valid(row) ? CopyOutWhole(model_->row(row).target, reinterpret_cast<LPSTR>(lParam)) : LB_ERR;
      case LB_GETTARGETLEN:
        return model_->valid(row) ? static_cast<LRESULT>(model_->row(row).target.size()) : LB_ERR;
      case LB_SETTARGET:
        if (!model_->valid(row)) return LB_ERR;
        // Written straight into the model's row; the displayed text is not affected.
        model_->row(row).target = TextOf(lParam);
        return 0;
      case LB_SETITEMDATA:
        if (!model_->valid(row)) return LB_ERR;
        model_->row(row).data = lParam;
        return 0;
      case LB_GETITEMDATA:
        // A stored value of -1 looks the same as LB_ERR to the caller.
        return model_->valid(row) ? model_->row(row).data : LB_ERR;
      case LB_SETCURSEL:
        return setCurrentSelection(row);
      case LB_GETCURSEL:
        return currentSelection();
      case LB_SETSEL:
        // The arguments are the other way round here: wParam says whether to select, and lParam
        // holds the row.
        return setSelected(wParam != FALSE, static_cast<int>(lParam));
      case LB_GETSEL:
        if (!model_->valid(row)) return LB_ERR;
        return view_->selectionModel()->isRowSelected(row, QModelIndex()) ? 1 : 0;
      case LB_GETSELCOUNT:
        return multiple() ? static_cast<LRESULT>(selectedRows().size()) : LB_ERR;
      case LB_GETSELITEMS: {
        if (!multiple()) return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        std::vector<int> rows = selectedRows();
        // wParam is the number of entries the caller's array can take. With 5 rows selected and
        // room for 3, the first 3 are copied and 3 is returned.
        int most = static_cast<int>(std::min<std::size_t>(rows.size(), wParam));
        if (!out) return 0;
        std::copy(rows.begin(), rows.begin() + most, out);
        return most;
      }
      case LB_GETTOPINDEX: {
        // The point just inside the corner of the viewport lies in the first visible row. An empty
        // list has no row there and answers 0.
        QModelIndex top = view_->indexAt(QPoint(1, 1));
        return top.isValid() ? top.row() : 0;
      }
      case LB_SETTOPINDEX:
        if (!model_->valid(row)) return LB_ERR;
        // The scroll range still applies: a row near the end may stay below the top when too few
        // rows follow it.
        view_->scrollTo(model_->index(row), QAbstractItemView::PositionAtTop);
        return 0;
      case LB_FINDSTRING:
        return find(row, TextOf(lParam));
      case LB_DIR: {
        std::vector<ListRow> rows = DirectoryRows(static_cast<unsigned>(wParam), TextOf(lParam));
        if (rows.empty()) return LB_ERR;
        model_->addAll(rows);
        // The index of the last row in the list, so 10 rows plus 3 new ones give 12; in a sorted
        // list that may be an older row.
        return model_->count() - 1;
      }
      default:
        return ControlObject::handleMessage(message, wParam, lParam);
    }
  }

  void setRowPictures(ListRowPicture rowPicture) override {
    if (delegate_) delegate_->setRowPicture(std::move(rowPicture));
  }

 private:
  ListRowDelegate* delegate_ = nullptr;  // the view's, which owns it
  // List boxes show whole rows only: the height shrinks to the last row that fits, as the old
  // list boxes did, so a template's list never runs under the control below it.
  QRect fitToRows(QListView* view, const QRect& geometry) const {
    // Before a row has been measured there is nothing to round to, so the geometry passes through
    // unchanged.
    if (rowHeight_ <= 0) return geometry;
    int frame = 2 * view->frameWidth();
    // With a height of 100, a frame of 1 on each side and rows of 16, (100 - 2) / 16 gives 6 rows
    // and a height of 6 * 16 + 2 = 98. At least one row is counted, but the min() below never lets
    // the list grow beyond the given height: 10 stays 10, not 18.
    int rows = std::max(1, (geometry.height() - frame) / rowHeight_);
    return QRect(geometry.topLeft(), QSize(geometry.width(), std::min(geometry.height(), rows * rowHeight_ + frame)));
  }

  // The height of a row, measured once on a row of the list's own font while the list is empty.
  void measureRow(QListView* view) {
    {
      // The sample row must not look like a change made by the user.
      ProgramChangeScope change(programChanges_);
      model_->add(ListRow{"X", {}, 0});
    }
    rowHeight_ = view->sizeHintForRow(0);
    {
      ProgramChangeScope change(programChanges_);
      // Removes all rows, not just the sample, so measuring a filled list would empty it.
      model_->clear();
    }
  }

  static std::string TextOf(LPARAM lParam) {
    LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
    return text ? std::string(text) : std::string();
  }

  // Decides which selection messages apply: LB_SETCURSEL is refused in an extended list, and
  // LB_SETSEL, LB_GETSELCOUNT and LB_GETSELITEMS are refused in a single one.
  bool multiple() const { return style() & LBS_EXTENDEDSEL; }

  QItemSelectionModel* selection() const { return view_->selectionModel(); }

  LRESULT setCurrentSelection(int row) {
    if (multiple()) return LB_ERR;
    if (!model_->valid(row)) {
      selection()->clearSelection();
      selection()->clearCurrentIndex();
      return LB_ERR;  // also for -1, which only removes the selection
    }
    QModelIndex index = model_->index(row);
    // Moves the current row and the selection together, so that the arrow keys go on from the
    // selected row.
    selection()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view_->scrollTo(index);
    return row;
  }

  LRESULT currentSelection() const {
    if (multiple()) {
      // In an extended list this is the row with the keyboard caret, which need not be selected; a
      // single list reports the selected row instead.
      QModelIndex caret = selection()->currentIndex();
      return caret.isValid() ? caret.row() : LB_ERR;
    }
    QModelIndexList selected = selection()->selectedIndexes();
    return selected.isEmpty() ? LB_ERR : selected.first().row();
  }

  LRESULT setSelected(bool select, int row) {
    if (!multiple()) return LB_ERR;
    if (row == -1) {
      // An empty list has no first and last row to build the range from.
      if (model_->count() == 0) return 0;
      if (select) {
        // One range from first to last, so the selection changes once and not row by row.
        selection()->select(QItemSelection(model_->index(0), model_->index(model_->count() - 1)),
                            QItemSelectionModel::Select);
      } else {
        selection()->clearSelection();
      }
      return 0;
    }
    if (!model_->valid(row)) return LB_ERR;
    // Touches this row alone: other selected rows stay selected, and the caret and scroll position
    // do not move.
    selection()->select(model_->index(row), select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    return 0;
  }

  // Looks for a row whose text starts with prefix, beginning after before and wrapping round, so
  // that repeated calls step through all matches. With 5 rows and before = 3 the order is 4, 0, 1,
  // 2, 3; if before is the sole match, it is found again.
  LRESULT find(int before, const std::string& prefix) const {
    int count = model_->count();
    if (count == 0) return LB_ERR;
    int start = (before < 0 || before >= count) ? 0 : before + 1;
    for (int i = 0; i < count; ++i) {
      int row = (start + i) % count;
      if (StartsWithFolded(model_->row(row).text, prefix)) return row;
    }
    return LB_ERR;
  }

  QPointer<QListView> view_;
  QPointer<ListBoxModel> model_;  // owned by the view
  // Above 0 while the program changes the list; the selection handler in create() then stays
  // silent.
  int programChanges_ = 0;
  // Stays 0 until measureRow() has run, and is not measured again when the list is moved or
  // resized.
  int rowHeight_ = 0;
};

}  // namespace

// Makes the control without its view; until create() has run, messages and accessors treat the
// list as missing.
std::shared_ptr<ControlObject> MakeListBox(const DialogItem& item, HWND dialog) {
  return std::make_shared<ListBoxControl>(item, dialog);
}

}  // namespace user_internal
