// Single-line edit controls.

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include "platform/user/internal/controls.h"
#include "platform/user/internal/text.h"
#include "platform/user/styles.h"

namespace user_internal {

namespace {

constexpr int kNoLimit = 0xFFFF;

// Upper-cases letters one for one (a text keeps its length, so positions stay valid).
QString Upper(const QString& text) {
  QString upper = text;
  for (QChar& c : upper) c = c.toUpper();
  return upper;
}

// The line edit that enforces what Qt's does not: ES_UPPERCASE on what the user enters, and the
// fixed width of an edit without ES_AUTOHSCROLL.
class EditWidget : public QLineEdit {
 public:
  EditWidget(DWORD style, QWidget* parent) : QLineEdit(parent), style_(style) {
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setDragEnabled(false);
    // The selection of an edit without the focus is kept but not shown.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Inactive, QPalette::Text));
    setPalette(palette);
  }

  // The user enters text: upper-cased with ES_UPPERCASE, refused when it would not fit.
  void enter(const QString& typed) {
    QString text = (style_ & ES_UPPERCASE) ? Upper(typed) : typed;
    if (!(style_ & ES_AUTOHSCROLL)) {
      QString after = this->text();
      int start = hasSelectedText() ? selectionStart() : cursorPosition();
      int length = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
      after.replace(start, length, text);
      if (!fits(after)) {
        QApplication::beep();
        return;
      }
    }
    insert(text);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Paste)) {
      QString pasted = QApplication::clipboard()->text();
      pasted.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
      if (!pasted.isEmpty()) enter(pasted);
      return;
    }
    QString text = event->text();
    bool printable = !text.isEmpty() && text[0].isPrint() &&
                     !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable) {
      enter(text);
      return;
    }
    QLineEdit::keyPressEvent(event);
  }

  void focusOutEvent(QFocusEvent* event) override {
    // Qt drops the selection when the focus leaves; the program expects it to stay (it selects
    // the text and then moves the focus to a button).
    int start = hasSelectedText() ? selectionStart() : -1;
    int length = static_cast<int>(selectedText().size());
    int caret = cursorPosition();
    QLineEdit::focusOutEvent(event);
    if (start >= 0 && !hasSelectedText()) {
      if (caret == start) setSelection(start + length, -length);
      else setSelection(start, length);
    }
  }

 private:
  // Whether text fits into the visible width of the edit, as the old fixed edits demanded.
  bool fits(const QString& text) const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    QMargins margins = textMargins();
    // Qt keeps two pixels on each side of the text and one for the caret.
    int room = contents.width() - margins.left() - margins.right() - 2 * 2 - 1;
    return fontMetrics().horizontalAdvance(text) <= room;
  }

  DWORD style_;
};

class EditControl : public ControlObject {
 public:
  using ControlObject::ControlObject;

  void create(QWidget* parent, const DialogItem& item, const QFont& font, const QRect& geometry) override {
    auto* edit = new EditWidget(style(), parent);
    edit_ = edit;
    edit->setFrame(style() & WS_BORDER);
    edit->setMaxLength(kNoLimit);
    edit->setText(ToQt(item.text));
    HWND hwnd = handle();
    // Every change by the user; the program's own changes notify explicitly (see setText).
    QObject::connect(edit, &QLineEdit::textChanged, edit, [hwnd] {
      auto control = FindWindowAs<EditControl>(hwnd);
      if (control && control->programChanges_ == 0) control->notify(EN_CHANGE);
    });
    adopt(edit, font, geometry);
  }

  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (!edit_) return 0;
    switch (message) {
      case EM_SETSEL:
        setSelection(LOWORD(lParam), HIWORD(lParam));
        return TRUE;
      case EM_GETSEL: {
        auto [start, end] = selection();
        if (wParam) *reinterpret_cast<int*>(wParam) = start;
        if (lParam) *reinterpret_cast<int*>(lParam) = end;
        return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
      }
      case EM_REPLACESEL: {
        LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
        {
          ProgramChange change(*this);
          edit_->insert(ToQt(text ? text : ""));
        }
        notify(EN_CHANGE);
        return 0;
      }
      case EM_LIMITTEXT:
        edit_->setMaxLength(wParam == 0 ? kNoLimit : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)));
        return 0;
      default:
        return ControlObject::handleMessage(message, wParam, lParam);
    }
  }

 protected:
  std::string text() const override { return edit_ ? FromQt(edit_->text()) : std::string(); }

  // WM_SETTEXT: the text as given, the caret at its start, and EN_CHANGE even when nothing
  // changed: the program relies on an emptied edit refilling what depends on it.
  void setText(std::string_view text) override {
    if (!edit_) return;
    {
      ProgramChange change(*this);
      edit_->setText(ToQt(text));
      edit_->setCursorPosition(0);
    }
    notify(EN_CHANGE);
  }

 private:
  struct ProgramChange {
    explicit ProgramChange(EditControl& control) : control(control) { ++control.programChanges_; }
    ~ProgramChange() { --control.programChanges_; }
    EditControl& control;
  };

  // EM_SETSEL's rules: swapped when start > end (the caret goes to end), 0xFFFF as end is the end
  // of the text, 0xFFFF as start removes the selection.
  void setSelection(WORD start, WORD end) {
    int length = static_cast<int>(edit_->text().size());
    if (start == 0xFFFF) {
      edit_->deselect();
      return;
    }
    int from = std::min<int>(start, length);
    int to = end == 0xFFFF ? length : std::min<int>(end, length);
    if (from == to) {
      edit_->setCursorPosition(to);
      return;
    }
    // setSelection(start, length) leaves the caret at start + length, so a negative length puts it
    // at the lower end.
    edit_->setSelection(from, to - from);
  }

  std::pair<int, int> selection() const {
    if (!edit_->hasSelectedText()) return {edit_->cursorPosition(), edit_->cursorPosition()};
    int start = edit_->selectionStart();
    return {start, start + static_cast<int>(edit_->selectedText().size())};
  }

  QPointer<EditWidget> edit_;
  int programChanges_ = 0;
};

}  // namespace

std::shared_ptr<ControlObject> MakeEdit(const DialogItem& item, HWND dialog) {
  return std::make_shared<EditControl>(item, dialog);
}

}  // namespace user_internal
