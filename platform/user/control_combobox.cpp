// Combo boxes of the drop-down list kind: a QComboBox whose rows carry their target and value.

#include <QAbstractItemView>
#include <QComboBox>

#include "platform/user/internal/dir_listing.h"
#include "platform/user/internal/list_access.h"
#include "platform/user/internal/text.h"
#include "platform/user/styles.h"

namespace user_internal {

namespace {

// Each row stores its target bytes and its 64-bit value under these roles, next to the text that
// Qt displays.
constexpr int kTargetRole = Qt::UserRole;
constexpr int kDataRole = Qt::UserRole + 1;

// Messages and the row accessors both work directly on the QComboBox, which is the one store of
// the rows. Changes made by the program raise programChanges_ while they run, so that the dialog
// gets CBN_SELCHANGE for the user's choices alone.
class ComboBoxControl : public ListControl {
 public:
  using ListControl::ListControl;

  void create(QWidget* parent, const DialogItem&, const QFont& font, const QRect& geometry) override {
    auto* combo = new QComboBox(parent);
    combo_ = combo;
    combo->setEditable(false);
    combo->setFont(font);
    // The template's height is that of the box with its list dropped down.
    int boxHeight = combo->sizeHint().height();
    // The space below the box decides how many rows drop down. With a template height of 100, a
    // box of 20 and rows of 16, (100 - 20) / 16 gives 5. Both max() calls keep the result usable
    // when the font reports no height or the template leaves no room for a list.
    int rowHeight = std::max(1, QFontMetrics(font).height());
    combo->setMaxVisibleItems(std::max(1, (geometry.height() - boxHeight) / rowHeight));
    HWND hwnd = handle();
    // Qt emits this signal for program changes too; the counter tells them apart.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [hwnd](int) {
      auto control = FindWindowAs<ComboBoxControl>(hwnd);
      if (control && control->programChanges_ == 0) control->notify(CBN_SELCHANGE);
    });
    // The widget gets the height of the closed box, not the template's height, which covers the
    // open list.
    adopt(combo, font, QRect(geometry.topLeft(), QSize(geometry.width(), boxHeight)));
  }

  // The box keeps its height; only its place and width follow the dialog.
  void place(const QRect& geometry) override {
    if (combo_) combo_->setGeometry(QRect(geometry.topLeft(), QSize(geometry.width(), combo_->height())));
  }

  int rowCount() const override { return combo_ ? combo_->count() : 0; }
  std::string rowText(int row) const override { return valid(row) ? FromQt(combo_->itemText(row)) : std::string(); }
  std::string rowTarget(int row) const override {
    return valid(row) ? combo_->itemData(row, kTargetRole).toByteArray().toStdString() : std::string();
  }
  LPARAM rowData(int row) const override {
    return valid(row) ? static_cast<LPARAM>(combo_->itemData(row, kDataRole).toLongLong()) : 0;
  }
  // At most one row, since a combo box has a single current row.
  std::vector<int> selectedRows() const override {
    if (!combo_ || combo_->currentIndex() < 0) return {};
    return {combo_->currentIndex()};
  }

  int addRows(std::span<const ListRow> rows) override {
    if (!combo_) return LB_ERR;
    // Held across the whole batch, so that adding many rows does not notify the dialog.
    ProgramChangeScope change(programChanges_);
    for (const ListRow& row : rows) add(row);
    return combo_->count();
  }

  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (!combo_) return message == CB_GETCOUNT ? CB_ERR : 0;
    // Covers every message handled below, including those forwarded to the base class, so a
    // selection set by message brings no CBN_SELCHANGE.
    ProgramChangeScope change(programChanges_);
    // Many messages carry a row in wParam, where -1 arrives as a huge unsigned number; the casts
    // turn it back into -1. For messages that use wParam otherwise, row has no meaning.
    int row = static_cast<int>(static_cast<LPARAM>(wParam));
    switch (message) {
      case CB_ADDSTRING:
        return add(ListRow{TextOf(lParam), {}, 0});
      case CB_INSERTSTRING:
        // A row of -1 appends. The given place is used even with CBS_SORT, so this message can
        // break the sorted order.
        return insert(row == -1 ? combo_->count() : row, ListRow{TextOf(lParam), {}, 0});
      case CB_DELETESTRING:
        if (!valid(row)) return CB_ERR;
        combo_->removeItem(row);
        return combo_->count();
      case CB_RESETCONTENT:
        combo_->clear();
        return CB_OKAY;
      case CB_DIR: {
        std::vector<ListRow> rows = DirectoryRows(static_cast<unsigned>(wParam), TextOf(lParam));
        if (rows.empty()) return CB_ERR;
        for (const ListRow& added : rows) add(added);
        // The index of the last row in the box: with 3 rows before and 2 added, the result is 4.
        // With CBS_SORT that need not be a row just added.
        return combo_->count() - 1;
      }
      case CB_GETCOUNT:
        return combo_->count();
      case CB_GETCURSEL:
        return combo_->currentIndex() < 0 ? CB_ERR : combo_->currentIndex();
      case CB_SETCURSEL:
        if (!valid(row)) {
          // Also the way to remove the selection: -1 clears it and still returns CB_ERR.
          combo_->setCurrentIndex(-1);
          return CB_ERR;
        }
        combo_->setCurrentIndex(row);
        return row;
      case CB_GETLBTEXT:
        // No buffer size comes with this message, so the caller must provide room for the whole
        // text; CB_GETLBTEXTLEN tells its length.
        return valid(row) ? CopyOutWhole(rowText(row), reinterpret_cast<LPSTR>(lParam)) : CB_ERR;
      case CB_GETLBTEXTLEN:
        return valid(row) ? static_cast<LRESULT>(rowText(row).size()) : CB_ERR;
      case CB_GETTARGET:
        return valid(row) ? CopyOutWhole(rowTarget(row), reinterpret_cast<LPSTR>(lParam)) : CB_ERR;
      case CB_GETTARGETLEN:
        return valid(row) ? static_cast<LRESULT>(rowTarget(row).size()) : CB_ERR;
      case CB_SETTARGET:
        if (!valid(row)) return CB_ERR;
        combo_->setItemData(row, QByteArray::fromStdString(TextOf(lParam)), kTargetRole);
        return CB_OKAY;
      case CB_SETITEMDATA:
        if (!valid(row)) return CB_ERR;
        combo_->setItemData(row, QVariant(static_cast<qlonglong>(lParam)), kDataRole);
        return CB_OKAY;
      case CB_GETITEMDATA:
        // A stored value of -1 cannot be told from CB_ERR by the result alone.
        return valid(row) ? rowData(row) : CB_ERR;
      case CB_FINDSTRING:
        return find(row, TextOf(lParam));
      case CB_SELECTSTRING: {
        LRESULT found = find(row, TextOf(lParam));
        // Without a match the present selection stays.
        if (found != CB_ERR) combo_->setCurrentIndex(static_cast<int>(found));
        return found;
      }
      case WM_GETTEXT:
        // The text of a drop-down list is that of its selected row, and empty when nothing is
        // selected.
        return CopyOut(combo_->currentIndex() < 0 ? std::string() : rowText(combo_->currentIndex()),
                       reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
      case WM_GETTEXTLENGTH:
        return combo_->currentIndex() < 0 ? 0 : static_cast<LRESULT>(rowText(combo_->currentIndex()).size());
      default:
        return ControlObject::handleMessage(message, wParam, lParam);
    }
  }

 private:
  static std::string TextOf(LPARAM lParam) {
    LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
    return text ? std::string(text) : std::string();
  }

  bool valid(int row) const { return combo_ && row >= 0 && row < combo_->count(); }

  // With CBS_SORT the row goes before the first one that sorts after it, so equal texts keep the
  // order in which they were added: "b" added to "a", "b", "c" lands at 2. This relies on the rows
  // already being in order.
  int add(const ListRow& row) {
    int at = combo_->count();
    if (style() & CBS_SORT) {
      at = 0;
      while (at < combo_->count() && CompareListText(rowText(at), row.text) <= 0) ++at;
    }
    return insert(at, row);
  }

  // QComboBox selects the first row added to an empty box; a Windows combo box selects nothing
  // until told, so the selection is put back.
  int insert(int at, const ListRow& row) {
    // A place equal to the count is valid and appends.
    if (at < 0 || at > combo_->count()) return CB_ERR;
    int selected = combo_->currentIndex();
    combo_->insertItem(at, ToQt(row.text));
    combo_->setItemData(at, QByteArray::fromStdString(row.target), kTargetRole);
    combo_->setItemData(at, QVariant(static_cast<qlonglong>(row.data)), kDataRole);
    // Only the missing selection needs restoring; when a row is selected, Qt moves the current
    // index along with it.
    if (selected < 0) combo_->setCurrentIndex(-1);
    return at;
  }

  // Searches for a prefix from the row after before, wraps at the end, and looks at before itself
  // last: with 4 rows and before = 1 the order is 2, 3, 0, 1. A before outside the rows, such as
  // -1, starts at 0.
  LRESULT find(int before, const std::string& prefix) const {
    int count = combo_->count();
    if (count == 0) return CB_ERR;
    int start = (before < 0 || before >= count) ? 0 : before + 1;
    for (int i = 0; i < count; ++i) {
      int row = (start + i) % count;
      if (StartsWithFolded(rowText(row), prefix)) return row;
    }
    return CB_ERR;
  }

  QPointer<QComboBox> combo_;
  // A counter rather than a flag, so that nested scopes do not lift the silence too early.
  int programChanges_ = 0;
};

}  // namespace

// The QComboBox does not exist until create() runs; until then the accessors report no rows.
std::shared_ptr<ControlObject> MakeComboBox(const DialogItem& item, HWND dialog) {
  return std::make_shared<ComboBoxControl>(item, dialog);
}

}  // namespace user_internal
