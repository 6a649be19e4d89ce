/*
 * Shows a dialog that reads the pictures of a folder, has them judged against the catalogue and
 * copies the wanted ones into an archive folder. CheckFolder gathers the paths, reads them on a
 * worker thread and judges them on the window's thread; ImportNew works on the resulting list and
 * judges it again afterwards. Both run inside a single call and keep the window answering through
 * Pump, so clicks arrive in the middle of the work: busy_ stops a second run and cancelled_
 * carries the wish to stop. pictures_ and outcomes_ run in parallel by index, and Fill must follow
 * a change to either, since the rows refer to pictures by position.
 */
#include "app/checkcarddlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "app/cataloguenote.h"
#include "cli/progress.h"
#include "platform/kernel/msgbox.h"
#include "platform/kernel/profile.h"
#include "shell/TAVROLIN.h"

namespace {

// The long side of a thumbnail in the list, in the dialog's own pixels.
constexpr int kIconSide = 64;
// How often the dialog draws and answers while it works.
constexpr std::chrono::milliseconds kPumpEvery{40};
// An import catalogues its copies in batches this small, so that Cancel is heard soon and the
// list hears of each batch as it is durable.
constexpr int kImportBatchFiles = 16;
constexpr std::uint64_t kImportBatchBytes = 256'000'000;

// The order is that of CheckCardDialog::Filter: the combo box's index is cast straight to that
// enum, and Fill counts per index. A new filter needs its place in both.
const char* const kFilterNames[] = {"All pictures", "New", "Changed", "Copies", "Look-alikes", "Archived", "Unreadable"};

// The archive folder remembered from the last import, under the key that ImportNew writes. It is
// empty when no ini file is set.
std::string ArchiveSetting() {
  char folder[1024] = "";
  if (Inifile[0]) GetPrivateProfileString(szAppName, "archive", "", folder, sizeof folder, Inifile);
  return folder;
}

std::string TakenText(const std::string& taken) {
  // "2024-06-01T10:11:12" reads better as "2024-06-01 10:11".
  if (taken.size() < 16) return taken;
  // The date takes characters 0 to 9 and the time characters 11 to 15, so 16 characters are the
  // least that can be cut this way; shorter text is returned as it is.
  return taken.substr(0, 10) + " " + taken.substr(11, 5);
}

std::string SizeText(std::uint64_t bytes) {
  std::ostringstream text;
  text.precision(bytes >= 10'000'000 ? 0 : 1);
  text << std::fixed;
  if (bytes >= 1'000'000) {
    text << static_cast<double>(bytes) / 1e6 << " MB";
  } else {
    text << (bytes + 999) / 1000 << " KB";
  }
  return text.str();
}

// The folder of path below the card ("DCIM/100CANON"), or "." for the card's own.
std::string FolderBelow(const std::string& card, const std::string& path) {
  // With card "/media/card", the path "/media/card/DCIM/100CANON/IMG_1.JPG" is cut to
  // "/DCIM/100CANON/IMG_1.JPG", then loses its leading slash, then its file name. A path that does
  // not start with the card keeps its own folder in full.
  std::string below = path.size() > card.size() && path.compare(0, card.size(), card) == 0 ? path.substr(card.size()) : path;
  while (!below.empty() && below.front() == '/') below.erase(0, 1);
  const std::string::size_type slash = below.rfind('/');
  return slash == std::string::npos ? "." : below.substr(0, slash);
}

// The file's own name, as the card holds it: a RAW and its JPEG ("IMG_0001.CR2", "IMG_0001.JPG")
// share their catalogued name, and only the extension tells the two rows apart.
std::string FileNameOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

QPixmap Blank(int side) {
  QPixmap blank(side, side);
  blank.fill(Qt::transparent);
  QPainter painter(&blank);
  painter.setPen(QColor(160, 160, 160));
  painter.drawRect(side / 8, side / 8, side * 3 / 4 - 1, side * 3 / 4 - 1);
  return blank;
}

// A thumbnail as an icon of a fixed square, so that every row has the same height.
QIcon IconOf(const std::vector<std::uint8_t>& jpeg, int side) {
  QPixmap picture;
  // A picture without a thumbnail and one whose bytes do not decode as JPEG are treated alike, so
  // neither leaves a row without an icon.
  if (jpeg.empty() || !picture.loadFromData(jpeg.data(), static_cast<uint>(jpeg.size()), "JPEG")) {
    return QIcon(Blank(side));
  }
  picture = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPixmap square(side, side);
  square.fill(Qt::transparent);
  QPainter painter(&square);
  // Centres the scaled picture: one of 160 by 120 becomes 64 by 48 and is drawn 8 pixels down.
  painter.drawPixmap((side - picture.width()) / 2, (side - picture.height()) / 2, picture);
  return QIcon(square);
}

// Lets the dialog draw and answer its buttons, at most every kPumpEvery.
class Pump {
 public:
  // With now set, the interval is ignored, for moments when the window must be up to date before a
  // long step. The events handled here include clicks, so the dialog's own slots can run inside
  // this call; callers must expect busy_ work to be re-entered and cancelled_ to change.
  void operator()(bool now = false) {
    const auto at = std::chrono::steady_clock::now();
    if (!now && at < next_) return;
    next_ = at + kPumpEvery;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }

 private:
  // Starts at the clock's epoch, so the first call is not held back by the interval.
  std::chrono::steady_clock::time_point next_{};
};

}  // namespace

// Copies and look-alikes name the other picture and unreadable ones give their problem; the
// remaining verdicts are the bare word.
std::string VerdictText(const CheckedPicture& picture) {
  switch (picture.verdict) {
    case CardVerdict::CopyOf:
    case CardVerdict::LooksLike: return std::string(VerdictWord(picture.verdict)) + " " + picture.other;
    case CardVerdict::Unreadable: return "unreadable: " + picture.problem;
    default: return VerdictWord(picture.verdict);
  }
}

CheckCardDialog::CheckCardDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Check Card");
  setSizeGripEnabled(true);

  folder_ = new QLineEdit;
  auto* folderLabel = new QLabel("&Folder:");
  folderLabel->setBuddy(folder_);
  auto* browseFolder = new QPushButton("&Browse...");
  check_ = new QPushButton("C&heck");

  filter_ = new QComboBox;
  // Filling the box moves its index from -1 to 0. ApplyFilter is connected only at the end of the
  // constructor, because list_ does not exist yet at this point.
  for (const char* name : kFilterNames) filter_->addItem(name);
  auto* filterLabel = new QLabel("&Show:");
  filterLabel->setBuddy(filter_);
  summary_ = new QLabel;
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  summary_->setWordWrap(true);

  list_ = new QTreeWidget;
  list_->setColumnCount(kColumns);
  list_->setHeaderLabels({"Picture", "Verdict", "Taken", "Size", "Folder"});
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setIconSize(QSize(kIconSide, kIconSide));
  list_->setTextElideMode(Qt::ElideNone);  // every name whole; the list scrolls sideways instead
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setAllColumnsShowFocus(true);
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  progressLine_ = new QLabel;
  progress_ = new QProgressBar;
  // Thousandths, the scale that Progress writes.
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  cancel_ = new QPushButton("&Cancel");
  cancel_->setEnabled(false);
  progressLine_->setVisible(false);

  archive_ = new QLineEdit(QString::fromStdString(ArchiveSetting()));
  auto* archiveLabel = new QLabel("&Archive:");
  archiveLabel->setBuddy(archive_);
  auto* browseArchive = new QPushButton("Bro&wse...");
  import_ = new QPushButton("&Import new");
  import_->setEnabled(false);
  close_ = new QPushButton("Close");

  auto* grid = new QGridLayout;
  grid->addWidget(folderLabel, 0, 0);
  grid->addWidget(folder_, 0, 1);
  grid->addWidget(browseFolder, 0, 2);
  grid->addWidget(check_, 0, 3);
  grid->addWidget(archiveLabel, 1, 0);
  grid->addWidget(archive_, 1, 1);
  grid->addWidget(browseArchive, 1, 2);
  grid->addWidget(import_, 1, 3);
  grid->setColumnStretch(1, 1);

  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(filterLabel);
  filterRow->addWidget(filter_);
  filterRow->addWidget(summary_, 1);

  auto* progressRow = new QHBoxLayout;
  progressRow->addWidget(progress_, 1);
  progressRow->addWidget(cancel_);
  progressRow->addWidget(close_);

  // Adding the inner layouts to one that belongs to the dialog makes their widgets children of the
  // dialog, which then owns and deletes them. The tab order and the findChildren call below rely
  // on this having happened.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(filterRow);
  layout->addWidget(list_, 1);
  layout->addWidget(progressLine_);
  layout->addLayout(progressRow);

  // Tab goes down the dialog as it reads: the card, the archive, the filter, the list, the buttons.
  setTabOrder(folder_, browseFolder);
  setTabOrder(browseFolder, check_);
  setTabOrder(check_, archive_);
  setTabOrder(archive_, browseArchive);
  setTabOrder(browseArchive, import_);
  setTabOrder(import_, filter_);
  setTabOrder(filter_, list_);
  setTabOrder(list_, cancel_);
  setTabOrder(cancel_, close_);

  connect(check_, &QPushButton::clicked, this, [this] { CheckFolder(folder_->text().toStdString()); });
  connect(folder_, &QLineEdit::returnPressed, this, [this] { CheckFolder(folder_->text().toStdString()); });
  connect(browseFolder, &QPushButton::clicked, this, [this] { Browse(folder_, "Folder to check"); });
  connect(browseArchive, &QPushButton::clicked, this, [this] { Browse(archive_, "Archive folder"); });
  connect(import_, &QPushButton::clicked, this, [this] { ImportNew(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });
  connect(close_, &QPushButton::clicked, this, [this] { reject(); });
  connect(filter_, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
  // Return in the folder's line checks it; no button takes Return of its own.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);

  // Large enough for a card's list, never larger than the screen it opens on; it grows as wanted.
  setMinimumSize(420, 300);
  QSize wanted(880, 600);
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect room = screen->availableGeometry();
    // At most nine tenths of the free width and 85 hundredths of the free height: on a free area
    // of 800 by 480 the dialog opens at 720 by 408, on 1920 by 1080 at the full 880 by 600.
    wanted = wanted.boundedTo(QSize(room.width() * 9 / 10, room.height() * 85 / 100));
  }
  resize(wanted);
}

void CheckCardDialog::Browse(QLineEdit* edit, const char* caption) {
  const QString chosen = QFileDialog::getExistingDirectory(this, caption, edit->text());
  // A dismissed folder chooser returns an empty string, and the line then keeps its text.
  if (!chosen.isEmpty()) edit->setText(chosen);
}

void CheckCardDialog::SetArchive(const std::string& folder) { archive_->setText(QString::fromStdString(folder)); }

// The enum value is the box's index. A change of index reaches ApplyFilter through the box's
// signal, so the list follows without a further call.
void CheckCardDialog::SetFilter(Filter filter) { filter_->setCurrentIndex(static_cast<int>(filter)); }

// Only sets the flag. CheckFolder's waiting loop passes it to the reading threads, and an import
// asks for it through DialogImport::Cancelled. Busy clears it, so a call made before the work
// starts has no effect on it.
void CheckCardDialog::Cancel() { cancelled_ = true; }

// Escape and the window's own close button come here too, through QDialog. After work has been
// stopped this way the dialog stays open and has to be closed again.
void CheckCardDialog::reject() {
  // Closing while the dialog works stops the work first; the dialog stays until it has stopped.
  if (busy_) {
    Cancel();
    return;
  }
  QDialog::reject();
}

// Brackets the work of CheckFolder and ImportNew. It clears cancelled_ at the end as well as at
// the start, so whoever needs to know that the work was stopped must have noted it before
// Busy(false). Close stays enabled throughout, since reject turns it into a Cancel.
void CheckCardDialog::Busy(bool busy) {
  busy_ = busy;
  cancelled_ = false;
  cancel_->setEnabled(busy);
  check_->setEnabled(!busy);
  folder_->setEnabled(!busy);
  archive_->setEnabled(!busy);
  import_->setEnabled(!busy && std::any_of(pictures_.begin(), pictures_.end(), [](const CheckedPicture& picture) {
                        return ImportTakes(picture.verdict);
                      }));
  // The line under the list says how far the work has got; idle, it gives its room to the list.
  progressLine_->setVisible(busy);
  if (busy) {
    progress_->setValue(0);
    // The control that started the work has just been disabled, so the focus moves to the one
    // button that matters now. It must be enabled before this, as a disabled widget does not take
    // the focus.
    cancel_->setFocus();
  } else {
    progressLine_->clear();
    progress_->setValue(0);
  }
}

void CheckCardDialog::KeepOnScreen() {
  const QScreen* room = screen();
  if (!room) return;
  const QRect area = room->availableGeometry();
  const QRect frame = frameGeometry();
  if (area.contains(frame)) return;
  // Moved or grown past the screen's edge: back within it, as large as it fits.
  const QSize size = frame.size().boundedTo(area.size());
  // QRect::right() is the last pixel inside, hence the + 1: on an area from 0 to 1919 a frame 900
  // wide may start at 1020 at most. Because size was bounded by the area first, the upper limit
  // cannot fall below the lower one, which std::clamp requires.
  const int x = std::clamp(frame.x(), area.left(), area.right() + 1 - size.width());
  const int y = std::clamp(frame.y(), area.top(), area.bottom() + 1 - size.height());
  // resize() takes the size without the window's frame, so the frame's share is subtracted: a
  // frame of 900 by 640 around a dialog of 880 by 600 costs 20 by 40.
  if (size != frame.size()) resize(size - (frame.size() - this->size()));
  move(x, y);
}

void CheckCardDialog::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  // Put off until this event has been handled, since KeepOnScreen itself moves and resizes the
  // dialog. The moves it makes come back here, and its early return ends the chain once the frame
  // lies inside. With the dialog as context, the call is dropped if the dialog is gone by then.
  QTimer::singleShot(0, this, [this] { KeepOnScreen(); });
}

void CheckCardDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  QTimer::singleShot(0, this, [this] { KeepOnScreen(); });
}

void CheckCardDialog::Progress(long filesDone, long files, std::uint64_t bytesDone, std::uint64_t bytes) {
  // Bytes decide when their total is known, for files differ much in size; otherwise the files are
  // counted, so 3 of 12 sets the bar to 250. Without either total the bar stays at 0.
  const double part = bytes > 0 ? static_cast<double>(bytesDone) / static_cast<double>(bytes)
                                : (files > 0 ? static_cast<double>(filesDone) / static_cast<double>(files) : 0.0);
  progress_->setValue(static_cast<int>(std::clamp(part, 0.0, 1.0) * 1000));
  // FormatProgress takes each total before its done count, the reverse of this method's own order.
  std::string line = FormatProgress(files, filesDone, bytes, bytesDone, 0);
  // The rate needs a time, which the line's reader does not: it ends at the last comma.
  if (const std::string::size_type comma = line.rfind(','); comma != std::string::npos && line.find("/s") != std::string::npos) {
    line.erase(comma);
  }
  progressLine_->setText(QString::fromStdString(line));
}

// Runs from the walk to the filled list before it returns, handling events on the way. A call that
// arrives during other work is ignored.
void CheckCardDialog::CheckFolder(const std::string& folder) {
  if (busy_) return;
  // Trailing slashes are dropped, "/media/card//" becoming "/media/card", while "/" alone is kept.
  // The result is kept as card_, which FolderBelow cuts from the paths and ImportNew imports from.
  std::string card = folder;
  while (card.size() > 1 && card.back() == '/') card.pop_back();
  if (folder_->text().toStdString() != card) folder_->setText(QString::fromStdString(card));
  card_ = card;
  // Emptied before the work starts, so that a filter change handled while the folder is being read
  // finds an empty list and not the pictures of the folder before.
  pictures_.clear();
  outcomes_.clear();
  Fill();
  if (card.empty()) {
    summary_->setText("Choose a folder to check.");
    folder_->setFocus();
    return;
  }
  Busy(true);
  summary_->setText("Reading the folder...");
  Pump pump;
  // Forces a redraw now, because the walk and the sizes below run on this thread without pumping.
  // A Cancel clicked here stays set and is passed on in the first round of the waiting loop.
  pump(true);

  std::ostringstream notes;
  bool walkFailed = false;
  const std::vector<std::string> paths = CardPictures(card, WalkOptions{}, notes, &walkFailed);
  std::uint64_t bytes = 0;
  for (const std::string& path : paths) {
    struct stat info {};
    // A file whose size cannot be had adds nothing. The sum serves only as the total for the
    // progress bar, and the file stays in paths to be read.
    if (::stat(path.c_str(), &info) == 0) bytes += static_cast<std::uint64_t>(info.st_size);
  }

  // The pictures are read on a pool of threads; this thread keeps the dialog alive meanwhile.
  std::atomic<bool> stop{false}, done{false};
  std::atomic<std::size_t> filesDone{0};
  std::atomic<std::uint64_t> bytesDone{0};
  names::HashOptions pool;
  pool.cancel = &stop;
  // Called while the reading runs away from the window's thread, so it touches no widget and only
  // stores into atomics, which the loop below turns into progress.
  pool.progress = [&](const names::HashProgress& progress) {
    filesDone = progress.files_done;
    bytesDone = progress.bytes_done;
  };
  std::vector<CheckedPicture> read;
  // The thread works on this call's locals by reference, so it must be joined before they go out
  // of scope. done is set last, once read holds the result, and read is not touched here until
  // after the join.
  std::thread reader([&] {
    read = ReadCardPictures(paths, pool);
    done = true;
  });
  while (!done) {
    pump();
    // cancelled_ is a plain bool, set by slots that run on this thread inside pump(); the atomic
    // stop is what the reading threads may look at.
    if (cancelled_) stop = true;
    Progress(static_cast<long>(filesDone.load()), static_cast<long>(paths.size()), bytesDone.load(), bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reader.join();
  // Taken from stop rather than cancelled_, which Busy(false) below clears.
  const bool stopped = stop.load();
  // Done after the join and on this thread, since judging uses the store, which belongs to the
  // window's thread.
  JudgeCardPictures(read);
  pictures_ = std::move(read);
  // One empty outcome per picture: ImportNew assigns to outcomes_ by index and counts on the sizes
  // being equal.
  outcomes_.assign(pictures_.size(), std::string());
  // Comes after pictures_ is set and before Fill, because Fill enables Import only when the dialog
  // is idle and the list holds something to take.
  Busy(false);
  Fill();
  std::string text = SummaryText();
  if (walkFailed) text += " Some folders could not be read.";
  if (stopped) text += " Stopped: the pictures not read yet are marked unreadable.";
  summary_->setText(QString::fromStdString(text));
  list_->setFocus();
}

// New pictures are named even when there are none, the other verdicts only when they occur, as in
// "5 pictures: 3 new, 1 copy, 1 archived." Verdicts missing from the map count as 0. The text is
// empty before a folder has been checked.
std::string CheckCardDialog::SummaryText() const {
  if (pictures_.empty()) return card_.empty() ? std::string() : "No pictures in " + card_ + ".";
  std::map<CardVerdict, long> counts;
  for (const CheckedPicture& picture : pictures_) ++counts[picture.verdict];
  std::ostringstream text;
  text << pictures_.size() << (pictures_.size() == 1 ? " picture: " : " pictures: ") << counts[CardVerdict::New]
       << " new";
  struct Counted {
    CardVerdict verdict;
    const char* one;
    const char* many;
  };
  const Counted others[] = {{CardVerdict::Changed, " changed", " changed"},
                            {CardVerdict::CopyOf, " copy", " copies"},
                            {CardVerdict::LooksLike, " look-alike", " look-alikes"},
                            {CardVerdict::Archived, " archived", " archived"},
                            {CardVerdict::Unreadable, " unreadable", " unreadable"},
                            {CardVerdict::Failed, " failed", " failed"}};
  for (const Counted& other : others) {
    const long count = counts[other.verdict];
    if (count > 0) text << ", " << count << (count == 1 ? other.one : other.many);
  }
  text << ".";
  return text.str();
}

bool CheckCardDialog::Shows(const CheckedPicture& picture) const {
  switch (static_cast<Filter>(filter_->currentIndex())) {
    case Filter::All: return true;
    case Filter::New: return picture.verdict == CardVerdict::New;
    case Filter::Changed: return picture.verdict == CardVerdict::Changed;
    case Filter::Copies: return picture.verdict == CardVerdict::CopyOf;
    case Filter::LookAlikes: return picture.verdict == CardVerdict::LooksLike;
    case Filter::Archived: return picture.verdict == CardVerdict::Archived;
    // Failed has no filter of its own and is shown with the unreadable ones, though SummaryText
    // counts the two apart.
    case Filter::Unreadable: return picture.verdict == CardVerdict::Unreadable || picture.verdict == CardVerdict::Failed;
  }
  return true;
}

// Rebuilds the rows, the counts in the filter's entries and the state of Import from pictures_ and
// outcomes_. Call it after either has changed.
void CheckCardDialog::Fill() {
  list_->clear();
  std::vector<long> counts(std::size(kFilterNames), 0);
  QList<QTreeWidgetItem*> items;
  for (std::size_t i = 0; i < pictures_.size(); ++i) {
    const CheckedPicture& picture = pictures_[i];
    std::string verdict = VerdictText(picture);
    // What the last import did follows the verdict, as in "archived (imported as 2024/a.jpg)".
    if (i < outcomes_.size() && !outcomes_[i].empty()) verdict += " (" + outcomes_[i] + ")";
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(FileNameOf(picture.path)), QString::fromStdString(verdict),
                                                 QString::fromStdString(TakenText(picture.taken)),
                                                 picture.content ? QString::fromStdString(SizeText(picture.bytes)) : QString(),
                                                 QString::fromStdString(FolderBelow(card_, picture.path))});
    item->setIcon(kPictureColumn, IconOf(picture.thumbnail, kIconSide));
    item->setToolTip(kPictureColumn, QString::fromStdString(picture.path));
    item->setToolTip(kVerdictColumn, QString::fromStdString(verdict));
    item->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    // The row remembers its picture's index, by which ApplyFilter finds the picture again. The
    // index holds only until pictures_ is next replaced.
    item->setData(kPictureColumn, Qt::UserRole, static_cast<qulonglong>(i));
    items.append(item);
  }
  list_->addTopLevelItems(items);
  for (const CheckedPicture& picture : pictures_) {
    // These conditions repeat those of Shows, which answers only for the filter now chosen. The
    // two must change together, or an entry's number will differ from the rows it lets through.
    for (std::size_t f = 0; f < counts.size(); ++f) {
      const Filter filter = static_cast<Filter>(f);
      const bool counted =
          filter == Filter::All || (filter == Filter::New && picture.verdict == CardVerdict::New) ||
          (filter == Filter::Changed && picture.verdict == CardVerdict::Changed) ||
          (filter == Filter::Copies && picture.verdict == CardVerdict::CopyOf) ||
          (filter == Filter::LookAlikes && picture.verdict == CardVerdict::LooksLike) ||
          (filter == Filter::Archived && picture.verdict == CardVerdict::Archived) ||
          (filter == Filter::Unreadable &&
           (picture.verdict == CardVerdict::Unreadable || picture.verdict == CardVerdict::Failed));
      if (counted) ++counts[f];
    }
  }
  for (std::size_t f = 0; f < counts.size(); ++f) {
    // Only the text changes, to something like "Copies (3)"; the chosen entry stays chosen across
    // a refill.
    filter_->setItemText(static_cast<int>(f), pictures_.empty() ? QString(kFilterNames[f])
                                                                : QString("%1 (%2)").arg(kFilterNames[f]).arg(counts[f]));
  }
  // Must come after the items have joined the list: Qt ignores setHidden on an item that is in no
  // tree.
  ApplyFilter();
  import_->setEnabled(!busy_ && std::any_of(pictures_.begin(), pictures_.end(), [](const CheckedPicture& picture) {
                        return ImportTakes(picture.verdict);
                      }));
}

void CheckCardDialog::ApplyFilter() {
  for (int row = 0; row < list_->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    const std::size_t i = item->data(kPictureColumn, Qt::UserRole).toULongLong();
    // A row whose index lies beyond pictures_ is hidden rather than looked up.
    item->setHidden(i >= pictures_.size() || !Shows(pictures_[i]));
  }
}

std::vector<std::vector<std::string>> CheckCardDialog::ShownRows() const {
  std::vector<std::vector<std::string>> rows;
  for (int row = 0; row < list_->topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = list_->topLevelItem(row);
    if (item->isHidden()) continue;
    std::vector<std::string> texts;
    for (int column = 0; column < kColumns; ++column) texts.push_back(item->text(column).toStdString());
    rows.push_back(std::move(texts));
  }
  return rows;
}

namespace {

// What an import run from the dialog tells it: its progress line and bar, each batch's outcome,
// and the dialog's Cancel.
class DialogImport : public ImportListener {
 public:
  // Keeps a reference to the dialog's cancelled_, not a copy, so that a click handled by pump_
  // shows at once in what Cancelled returns. The flag must outlive this object.
  DialogImport(std::function<void(long, long, std::uint64_t, std::uint64_t)> progress, const bool& cancelled)
      : progress_(std::move(progress)), cancelled_(cancelled) {}

  // Adds to the totals against which Show measures the progress, so the bar is relative to the
  // files announced so far.
  void Seen(std::uint64_t bytes) override {
    ++files_;
    bytes_ += bytes;
  }
  void Done() override {
    ++done_;
    Show();
  }
  void BytesDone(std::uint64_t bytes) override {
    bytesDone_ += bytes;
    Show();
  }
  void Batch(std::span<const ImportedFile> files) override {
    // Keyed by path so that ImportNew can match outcomes to its own list, whatever the order of
    // the batches. A later outcome for the same path replaces the earlier one.
    for (const ImportedFile& file : files) outcomes[file.path] = file;
    pump_(true);
  }
  bool Cancelled() override {
    // Events are handled before the flag is read, so a click already waiting counts in this very
    // answer.
    pump_();
    return cancelled_;
  }

  std::map<std::string, ImportedFile> outcomes;  // by the path on the card

 private:
  void Show() {
    progress_(done_, files_, bytesDone_, bytes_);
    pump_();
  }

  std::function<void(long, long, std::uint64_t, std::uint64_t)> progress_;
  const bool& cancelled_;
  Pump pump_;
  long files_ = 0, done_ = 0;
  std::uint64_t bytes_ = 0, bytesDone_ = 0;
};

// What an import did with a picture, its place given below the archive folder.
std::string OutcomeText(const ImportedFile& file, const std::string& archive) {
  std::string place = file.destPath;
  // Cuts the archive only at a folder boundary: with "/pics", "/pics/2024/a.jpg" becomes
  // "2024/a.jpg", while "/pics2/a.jpg" stays whole because the character after the prefix is not a
  // slash.
  if (place.size() > archive.size() + 1 && place.compare(0, archive.size(), archive) == 0 && place[archive.size()] == '/') {
    place.erase(0, archive.size() + 1);
  }
  const std::string_view word = file.word;
  if (word == "skipped") return "not imported: " + file.reason;
  if (word == "failed") return "not imported: the catalogue failed";
  if (word == "imported" || word == "renamed") return "imported as " + place;
  if (word == "kept") return "catalogued as " + place + ", which held it already";
  // For other words the text is empty, and Fill then shows the verdict alone.
  return {};
}

}  // namespace

// Returns an empty summary, with nothing copied, when work is under way, when no archive is given
// or when the list holds nothing that an import takes. Otherwise it runs to the end or to a Cancel
// before returning.
ImportSummary CheckCardDialog::ImportNew() {
  if (busy_) return {};
  const std::string dest = archive_->text().toStdString();
  if (dest.empty()) {
    summary_->setText("Choose the archive folder to import into.");
    archive_->setFocus();
    return {};
  }
  // The import judges each shot again, as the command does; it takes only the pictures listed, so
  // that nothing put on the card since it was checked goes unseen into the archive.
  std::set<std::string> taken;
  for (const CheckedPicture& picture : pictures_) taken.insert(picture.path);
  if (std::none_of(pictures_.begin(), pictures_.end(),
                   [](const CheckedPicture& picture) { return ImportTakes(picture.verdict); })) {
    summary_->setText("Nothing new to import.");
    return {};
  }
  // Stored before the copying starts, so the choice is remembered even when the import is
  // cancelled.
  if (Inifile[0]) WritePrivateProfileString(szAppName, "archive", dest.c_str(), Inifile);

  Busy(true);
  DialogImport listener([this](long done, long files, std::uint64_t bytesDone,
                               std::uint64_t bytes) { Progress(done, files, bytesDone, bytes); },
                        cancelled_);
  ImportOptions options;
  options.takes = [&taken](const std::string& path) { return taken.count(path) > 0; };
  options.batchFiles = kImportBatchFiles;
  options.batchBytes = kImportBatchBytes;
  std::ostringstream notes;
  // Runs on this thread. The window stays alive only through the listener, whose calls pump the
  // events.
  const ImportSummary summary = ImportCardPictures(card_, dest, options, listener, notes);

  // The list is judged again: what was imported now reads as archived, under its name in DEST.
  JudgeCardPictures(pictures_);
  long imported = 0, notImported = 0;
  for (std::size_t i = 0; i < pictures_.size(); ++i) {
    auto found = listener.outcomes.find(pictures_[i].path);
    // Outcomes of an earlier import are wiped here for the pictures that this run did not report.
    // Those pictures count neither as imported nor as failed.
    outcomes_[i] = found == listener.outcomes.end() ? std::string() : OutcomeText(found->second, dest);
    if (found == listener.outcomes.end()) continue;
    if (found->second.placed()) {
      ++imported;
    } else if (found->second.word == "skipped" || found->second.word == "failed") {
      ++notImported;
    }
  }
  // Before Fill, as in CheckFolder: Fill leaves Import disabled while busy_ is set.
  Busy(false);
  Fill();
  std::ostringstream text;
  text << "Imported " << imported << (imported == 1 ? " picture" : " pictures") << " into " << dest << ".";
  if (notImported > 0) text << " " << notImported << " could not be imported (see their verdicts).";
  if (summary.full) text << " The archive is full.";
  if (summary.cancelled) text << " Stopped before the end: the rest is still on the card.";
  // Counts the verdicts as judged after the import.
  text << " " << SummaryText();
  summary_->setText(QString::fromStdString(text.str()));
  return summary;
}

void RunCheckCard(HWND owner, const std::string& folder) {
  CheckCardDialog dialog(QApplication::activeWindow());
  // The work handles events as it goes, so without this the main window could be used in the
  // middle of a check or an import.
  dialog.setWindowModality(Qt::ApplicationModal);
  if (!folder.empty()) {
    // CheckFolder does not return until it is done, so it is left to the event loop that exec
    // starts; the dialog is then already up and can show progress and take a Cancel. folder is
    // captured by value.
    QTimer::singleShot(0, &dialog, [&dialog, folder] { dialog.CheckFolder(folder); });
  }
  dialog.exec();
  // An import may have added entries, so the main window's count is written afresh once the dialog
  // has closed.
  ShowCatalogueNote(owner);
}
