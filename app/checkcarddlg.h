#pragma once
// The Check Card dialog: a card (or any folder, with its subfolders) checked against the catalogue
// before anything is copied. Each picture is listed with its thumbnail and its verdict (new,
// changed, copy of X, looks like X, archived), the list can be narrowed to one verdict, and the
// pictures that are new can be imported into an archive folder as tavrolin-cli import does it
// (cli/card_import.h): verified copies, named by the date taken, catalogued once durable. Reading
// the card and importing it show their progress, and Cancel stops either between pictures.
//
// It stands beside the dialogs of the program's own menu: reached from "Check &Card..." on the
// menu bar and by dropping a folder on the main window, plain Qt widgets rather than a template,
// since it has no counterpart among them. The reading runs on a pool of threads; the store is
// used on the window's own thread only, which keeps drawing and answering while it works.

#include <QDialog>

#include <string>
#include <vector>

#include "cli/card_check.h"
#include "cli/card_import.h"
#include "platform/kernel/wintypes.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class CheckCardDialog : public QDialog {
 public:
  // The columns of the list.
  enum Column { kPictureColumn, kVerdictColumn, kTakenColumn, kSizeColumn, kFolderColumn, kColumns };
  // The entries of the filter, in order.
  enum class Filter { All, New, Changed, Copies, LookAlikes, Archived, Unreadable };

  explicit CheckCardDialog(QWidget* parent = nullptr);

  // Lists and judges the pictures of folder (a host path), replacing the list. Returns once done
  // or cancelled.
  void CheckFolder(const std::string& folder);

  // Imports the new and changed pictures that are listed into the archive folder, then judges the
  // list again. Returns once done or cancelled.
  ImportSummary ImportNew();

  void SetArchive(const std::string& folder);
  void SetFilter(Filter filter);
  // Stops the work under way at its next picture.
  void Cancel();

  // What the list shows, for tests: the rows that the filter lets through, in order.
  std::vector<std::vector<std::string>> ShownRows() const;
  const std::vector<CheckedPicture>& pictures() const { return pictures_; }
  std::string SummaryText() const;
  QTreeWidget* list() const { return list_; }

  // Whether a check or an import is under way.
  bool busy() const { return busy_; }

  // Closes the dialog; while it works, stops the work instead.
  void reject() override;

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Brings the whole frame back onto the screen when it lies partly off it.
  void KeepOnScreen();
  void Fill();
  void ApplyFilter();
  void Busy(bool busy);
  void Progress(long filesDone, long files, std::uint64_t bytesDone, std::uint64_t bytes);
  void Browse(QLineEdit* edit, const char* caption);
  bool Shows(const CheckedPicture& picture) const;

  QLineEdit* folder_;
  QLineEdit* archive_;
  QComboBox* filter_;
  QTreeWidget* list_;
  QLabel* summary_;
  QLabel* progressLine_;
  QProgressBar* progress_;
  QPushButton* check_;
  QPushButton* import_;
  QPushButton* cancel_;
  QPushButton* close_;
  std::string card_;                      // the folder checked
  std::vector<CheckedPicture> pictures_;  // as checked, in the walk's order
  std::vector<std::string> outcomes_;     // per picture: what the last import did with it, if anything
  bool busy_ = false;
  bool cancelled_ = false;
};

// Runs the dialog over owner (the main window), checking folder at once when it is given.
void RunCheckCard(HWND owner, const std::string& folder);

// A verdict as the list shows it: "new", "copy of IMG_0042.JPG", ...
std::string VerdictText(const CheckedPicture& picture);
