/*
 * Turns topics of a help file into HTML and shows them one at a time in a text browser. Buttons,
 * link clicks and outside calls all end in the same sequence: find the topic, update the history
 * and the current id, then render. The window works on its own copy of the file, and keeps ids
 * rather than pointers, so replacing that copy leaves nothing dangling.
 */
#include "platform/user/helpwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/user/internal/focus_ring.h"

namespace {

constexpr const char* kLinkScheme = "topic";

// Escapes quotes as well as angle brackets and ampersands, so the result also fits inside a quoted
// attribute such as href.
QString Html(const std::string& text) { return QString::fromUtf8(text).toHtmlEscaped(); }

// A paragraph's or item's text with its links as anchors. The file was checked when it was read,
// so every link names a topic.
QString InlineHtml(const HelpFile& file, const std::string& text) {
  QString html;
  // If the text cannot be split, it becomes a single plain span and is shown with its brackets
  // instead of being lost.
  for (const HelpSpan& span : SplitHelpLinks(text).value_or(std::vector<HelpSpan>{{text, ""}})) {
    if (span.target.empty()) {
      html += Html(span.text);
      continue;
    }
    const HelpTopic* target = file.findTopic(span.target);
    std::string shown = !span.text.empty() ? span.text : target ? target->title : span.target;
    // One arg call with three values fills all the places in a single pass, so a "%1" within a
    // title is not replaced in turn.
    html += QStringLiteral("<a href=\"%1:%2\">%3</a>")
                .arg(QLatin1String(kLinkScheme), Html(span.target), Html(shown));
  }
  return html;
}

QString TopicHtml(const HelpFile& file, const HelpTopic& topic) {
  QString html = QStringLiteral("<h2>%1</h2>").arg(Html(topic.title));
  bool inList = false;
  for (const HelpBlock& block : topic.blocks) {
    // The list tags follow from the change between neighbouring blocks: item, item, paragraph
    // gives one ul with two li, closed before the p.
    bool item = block.kind == HelpBlock::Kind::Item;
    if (item && !inList) html += QStringLiteral("<ul>");
    if (!item && inList) html += QStringLiteral("</ul>");
    inList = item;
    switch (block.kind) {
      case HelpBlock::Kind::Paragraph:
        html += QStringLiteral("<p>%1</p>").arg(InlineHtml(file, block.text));
        break;
      case HelpBlock::Kind::Item:
        html += QStringLiteral("<li>%1</li>").arg(InlineHtml(file, block.text));
        break;
      case HelpBlock::Kind::Preformatted:
        html += QStringLiteral("<pre>%1</pre>").arg(Html(block.text));
        break;
    }
  }
  // A topic that ends with an item has no later block to close its list.
  if (inList) html += QStringLiteral("</ul>");
  return html;
}

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  // Closing destroys the window, so a plain pointer to it must not be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Tavrolin Help"));
  resize(520, 440);

  note_ = new QLabel(this);
  note_->setWordWrap(true);
  note_->hide();

  browser_ = new QTextBrowser(this);
  // Keeps the browser from trying to load the topic links itself; anchorClicked is still emitted.
  browser_->setOpenLinks(false);
  connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::onAnchor);

  contents_ = new QPushButton(QStringLiteral("&Contents"), this);
  back_ = new QPushButton(QStringLiteral("&Back"), this);
  auto* close = new QPushButton(QStringLiteral("C&lose"), this);
  connect(contents_, &QPushButton::clicked, this, [this] { followLink(file_.contents().id); });
  connect(back_, &QPushButton::clicked, this, [this] { back(); });
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(contents_);
  buttons->addWidget(back_);
  buttons->addStretch();
  buttons->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(note_);
  layout->addWidget(browser_);
  user_internal::AttachFocusRing(this);
}

bool HelpWindow::showTopic(const HelpFile& file, const std::string& displayPath, const std::string& topicId,
                           const std::string& note) {
  const HelpTopic* topic = file.findTopic(topicId);
  if (!topic) return false;
  // Ids of one file mean nothing in another. Clearing the current id too keeps the next step from
  // pushing it onto the fresh history. The same path read again keeps its history.
  if (displayPath != displayPath_) {
    history_.clear();
    topicId_.clear();
  }
  if (!topicId_.empty() && topicId_ != topic->id) history_.push_back(topicId_);
  file_ = file;
  displayPath_ = displayPath;
  topicId_ = topic->id;
  note_->setText(QString::fromUtf8(note));
  note_->setVisible(!note.empty());
  render();
  return true;
}

bool HelpWindow::followLink(const std::string& topicId) {
  const HelpTopic* topic = file_.topics.empty() ? nullptr : file_.findTopic(topicId);
  if (!topic) return false;
  // A link to the topic already shown adds no step. From "add" with history [main], following
  // "search" gives [main, add], and Back then returns to "add".
  if (topic->id != topicId_) history_.push_back(topicId_);
  topicId_ = topic->id;
  note_->hide();
  note_->clear();
  render();
  return true;
}

bool HelpWindow::back() {
  // A topic the file no longer has (it was read again since) is passed over.
  while (!history_.empty() && !file_.findTopic(history_.back())) history_.pop_back();
  if (history_.empty()) return false;
  topicId_ = history_.back();
  history_.pop_back();
  note_->hide();
  note_->clear();
  // Must come after the pop, since render enables the Back button by what is left in the history.
  render();
  return true;
}

std::string HelpWindow::topicTitle() const {
  const HelpTopic* topic = file_.topics.empty() ? nullptr : file_.findTopic(topicId_);
  return topic ? topic->title : std::string();
}

std::string HelpWindow::note() const { return note_->text().toStdString(); }

std::string HelpWindow::plainText() const { return browser_->toPlainText().toStdString(); }

void HelpWindow::render() {
  const HelpTopic* topic = file_.findTopic(topicId_);
  if (!topic) return;
  browser_->setHtml(TopicHtml(file_, *topic));
  setWindowTitle(QStringLiteral("Tavrolin Help - %1").arg(QString::fromStdString(topic->title)));
  back_->setEnabled(!history_.empty());
}

void HelpWindow::onAnchor(const QUrl& url) {
  // QUrl gives schemes in lower case, so kLinkScheme must be lower case to match. For
  // "topic:search" the path is "search".
  if (url.scheme() == QLatin1String(kLinkScheme)) followLink(url.path().toStdString());
}
