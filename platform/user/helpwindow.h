#pragma once
// The help engine's window: one topic of a help file at a time, with its links, a Contents and a
// Back button, and Close. It is a window of its own, outside the program's window handles, as the
// help program was; the help engine (helpengine.h) makes, shows and closes it.

#include <QWidget>
#include <string>
#include <vector>

#include "platform/user/helpfile.h"

class QLabel;
class QPushButton;
class QTextBrowser;
class QUrl;

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows file (as displayPath names it), at its topic topicId; the history starts afresh when the
  // file is another. note is a line shown above the topic ("" for none). FALSE, and nothing
  // changes, when the file has no such topic.
  bool showTopic(const HelpFile& file, const std::string& displayPath, const std::string& topicId,
                 const std::string& note = "");

  // Follows a link of the topic shown, as a click on it does. FALSE for an id that is no topic.
  bool followLink(const std::string& topicId);

  // Back to the topic shown before the last link or Contents; FALSE when there is none.
  bool back();

  const std::string& displayPath() const { return displayPath_; }
  const std::string& topicId() const { return topicId_; }
  std::string topicTitle() const;
  std::string note() const;
  // The topic's text as shown, without markup (for tests).
  std::string plainText() const;

 private:
  void render();
  void onAnchor(const QUrl& url);

  HelpFile file_;
  std::string displayPath_;
  std::string topicId_;
  std::vector<std::string> history_;
  QLabel* note_;
  QTextBrowser* browser_;
  QPushButton* contents_;
  QPushButton* back_;
};
