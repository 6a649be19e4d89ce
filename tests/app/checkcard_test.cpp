// The Check Card dialog over the running program: reached from its menu item and by dropping a
// folder on the main window; it lists a card's pictures, in subfolders too, with a thumbnail and
// a verdict each, narrows the list to one verdict, and imports the new ones into an archive, after
// which they read as archived.

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/checkcarddlg.h"
#include "pictures/picture_identity.h"
#include "platform/user/user.h"
#include "resources/ui/zekmenu.h"
#include "shell/TAVROLIN.h"
#include "shell/addcontent.h"
#include "store/full_catalogue.h"
#include "tests/support/look_alike.h"
#include "tests/support/window_fixture.h"

namespace {

std::string Photograph(const std::string& name) {
  std::ifstream in(std::string(TAVROLIN_PICTURE_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The Check Card dialog that is open, or null.
CheckCardDialog* OpenDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = dynamic_cast<CheckCardDialog*>(widget); dialog && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// Once the dialog is open and has finished any check it began by itself, look at it, then close.
void WhenOpen(std::function<void(CheckCardDialog&)> look) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, look] {
    CheckCardDialog* dialog = OpenDialog();
    if (!dialog || dialog->busy()) return;
    poll->stop();
    poll->deleteLater();
    look(*dialog);
    dialog->reject();
  });
  poll->start(20);
}

class CheckCard : public WindowTest {
 protected:
  void WriteCard() {
    home.write("card/DCIM/100CANON/IMG_0001.JPG", Photograph("chelsea.jpg"));
    home.write("card/DCIM/100CANON/IMG_0002.JPG", Photograph("coffee.jpg"));
    home.write("card/DCIM/100CANON/M0100.CTG", "the camera's own catalogue");
    home.write("card/DCIM/101CANON/IMG_0003.JPG", "a picture that decodes to nothing");
    home.write("card/DCIM/101CANON/Copy of coffee.jpg", Photograph("coffee.jpg"));
    home.write("card/DCIM/101CANON/Small coffee.jpg", LookAlike(Photograph("coffee.jpg")));
  }
  std::string card() const { return home.host("card"); }
};

TEST_F(CheckCard, ListsEachPictureWithItsVerdictAndImportsTheNewOnes) {
  MakeHome();
  WriteCard();
  RunProgram({[this] {
    // One picture archived already, under its own name.
    const std::string path = card() + "/DCIM/100CANON/IMG_0002.JPG";
    const FileContent content = SettledPicture(pictures::IdentifyPictureFile(path), path);
    const std::vector<fullcat::NewEntry> archived = {{"IMG_0002.JPG", "01/02/03", content.fingerprint, content.picture}};
    ASSERT_EQ(fullcat::Add(hwnd, archived), std::vector<fullcat::AddResult>{fullcat::AddResult::Added});

    CheckCardDialog dialog;
    dialog.show();
    dialog.CheckFolder(card());
    using Row = std::vector<std::string>;
    EXPECT_EQ(dialog.ShownRows(), (std::vector<Row>{
                                      {"IMG_0001.JPG", "new", "2009-07-04 16:21", "27 KB", "DCIM/100CANON"},
                                      {"IMG_0002.JPG", "archived", "", "15 KB", "DCIM/100CANON"},
                                      {"Copy of coffee.jpg", "copy of IMG_0002.JPG", "", "15 KB", "DCIM/101CANON"},
                                      {"IMG_0003.JPG", "new", "", "1 KB", "DCIM/101CANON"},
                                      {"Small coffee.jpg", "looks like IMG_0002.JPG", "", "15 KB", "DCIM/101CANON"},
                                  }));
    EXPECT_EQ(dialog.SummaryText(), "5 pictures: 2 new, 1 copy, 1 look-alike, 1 archived.");
    // A decoded photograph shows its thumbnail; the made-up one an empty frame of the same size.
    EXPECT_FALSE(dialog.pictures()[0].thumbnail.empty());
    EXPECT_TRUE(dialog.pictures()[3].thumbnail.empty());

    dialog.SetFilter(CheckCardDialog::Filter::New);
    ASSERT_EQ(dialog.ShownRows().size(), 2u);
    EXPECT_EQ(dialog.ShownRows()[1][CheckCardDialog::kFolderColumn], "DCIM/101CANON");
    dialog.SetFilter(CheckCardDialog::Filter::Copies);
    ASSERT_EQ(dialog.ShownRows().size(), 1u);
    dialog.SetFilter(CheckCardDialog::Filter::LookAlikes);
    ASSERT_EQ(dialog.ShownRows().size(), 1u);
    EXPECT_EQ(dialog.ShownRows()[0][0], "Small coffee.jpg");

    // The two new ones go to the archive, each in the folder of the day it was taken.
    dialog.SetArchive(home.host("archive"));
    const ImportSummary imported = dialog.ImportNew();
    EXPECT_FALSE(imported.failed || imported.cancelled || imported.negative);
    dialog.SetFilter(CheckCardDialog::Filter::All);
    const std::vector<Row> after = dialog.ShownRows();
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[4][1], "looks like IMG_0002.JPG");  // left on the card
    EXPECT_EQ(after[0][1].substr(0, 8), "archived") << after[0][1];
    EXPECT_EQ(after[0][1], "archived (imported as 2009/2009-07-04/IMG_0001.JPG)");
    EXPECT_EQ(after[3][1].substr(0, 8), "archived") << after[3][1];
    EXPECT_TRUE(std::filesystem::exists(home.host("archive/2009/2009-07-04/IMG_0001.JPG")));
    EXPECT_EQ(after[2][1], "copy of IMG_0002.JPG");
    std::size_t copies = 0;
    for (auto& entry : std::filesystem::recursive_directory_iterator(home.host("archive"))) copies += entry.is_regular_file();
    EXPECT_EQ(copies, 2u);
    EXPECT_TRUE(std::filesystem::exists(home.host("card/DCIM/100CANON/IMG_0001.JPG")));  // the card is only read
    SendMessage(hwnd, WM_CLOSE, 0, 0);
  }});
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(CheckCard, OpensFromItsMenuItemAndOnAFolderDroppedOnTheWindow) {
  MakeHome();
  WriteCard();
  bool fromMenu = false, fromDrop = false;
  RunProgram({
      [&] {
        WhenOpen([&](CheckCardDialog& dialog) {
          fromMenu = true;
          EXPECT_TRUE(dialog.pictures().empty());
        });
        EXPECT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_CHECKCARD));
      },
      [&] {
        // A file dropped stands for its folder.
        WhenOpen([&](CheckCardDialog& dialog) {
          fromDrop = true;
          EXPECT_EQ(dialog.pictures().size(), 3u);
        });
        EXPECT_TRUE(uitest::DropFiles(hwnd, {card() + "/DCIM/101CANON/IMG_0003.JPG"}));
      },
      [] { SendMessage(hwnd, WM_CLOSE, 0, 0); },
  });
  EXPECT_TRUE(fromMenu);
  EXPECT_TRUE(fromDrop);
}

}  // namespace

namespace {

// Cancel, pressed while the import works, stops it between pictures: what was imported is
// catalogued, the rest stays new, and Import new takes it later.
TEST_F(CheckCard, CancelStopsTheImportBetweenPicturesAndTheRestStaysNew) {
  MakeHome();
  for (int i = 0; i < 40; ++i) home.write("card/DCIM/100CANON/PIC_" + std::to_string(1000 + i) + ".JPG", "picture " + std::to_string(i));
  RunProgram({[this] {
    CheckCardDialog dialog;
    dialog.show();
    dialog.CheckFolder(card());
    ASSERT_EQ(dialog.pictures().size(), 40u);
    dialog.SetArchive(home.host("archive"));
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.Cancel(); });
    const ImportSummary stopped = dialog.ImportNew();
    EXPECT_TRUE(stopped.cancelled);
    long archived = 0;
    for (const CheckedPicture& picture : dialog.pictures()) archived += picture.verdict == CardVerdict::Archived;
    EXPECT_LT(archived, 40);
    EXPECT_NE(dialog.SummaryText().find(std::to_string(40 - archived) + " new"), std::string::npos) << dialog.SummaryText();

    const ImportSummary rest = dialog.ImportNew();
    EXPECT_FALSE(rest.cancelled || rest.failed);
    EXPECT_EQ(dialog.SummaryText(), "40 pictures: 0 new, 40 archived.");
    SendMessage(hwnd, WM_CLOSE, 0, 0);
  }});
  EXPECT_TRUE(boxes.calls().empty());
}

}  // namespace

namespace {

// Cancel, pressed while the card is read, stops the reading: the pictures not read yet are
// unreadable, nothing is imported, and the dialog is as usable as before: the next check reads the
// whole card, and Import new takes what it found.
TEST_F(CheckCard, CancelWhileTheCardIsReadImportsNothingAndTheNextCheckReadsItAll) {
  MakeHome();
  constexpr int kPictures = 100;
  for (int i = 0; i < kPictures; ++i) {
    home.write("card/DCIM/100CANON/IMG_" + std::to_string(1000 + i) + ".JPG", Photograph("chelsea.jpg"));
  }
  RunProgram({[this] {
    CheckCardDialog dialog;
    dialog.show();
    dialog.SetArchive(home.host("archive"));
    // Heard at the dialog's first look at its events, before the reading has begun.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.Cancel(); });
    dialog.CheckFolder(card());
    ASSERT_EQ(dialog.pictures().size(), static_cast<std::size_t>(kPictures));
    long notRead = 0;
    for (const CheckedPicture& picture : dialog.pictures()) {
      notRead += picture.verdict == CardVerdict::Unreadable && picture.problem == "not read";
    }
    EXPECT_GT(notRead, 0);
    EXPECT_NE(dialog.SummaryText().find(std::to_string(notRead) + " unreadable"), std::string::npos)
        << dialog.SummaryText();
    EXPECT_FALSE(dialog.busy());
    EXPECT_EQ(fullcat::Count(), 0);
    EXPECT_FALSE(std::filesystem::exists(home.host("archive")));

    dialog.CheckFolder(card());
    EXPECT_EQ(dialog.SummaryText(), std::to_string(kPictures) + " pictures: " + std::to_string(kPictures) + " new.");
    const ImportSummary imported = dialog.ImportNew();
    EXPECT_FALSE(imported.cancelled || imported.failed);
    // One picture a hundred times: the first is imported, and the others are copies of it.
    EXPECT_EQ(dialog.SummaryText(), std::to_string(kPictures) + " pictures: 0 new, " + std::to_string(kPictures - 1) +
                                        " copies, 1 archived.");
    EXPECT_EQ(fullcat::Count(), 1);
    SendMessage(hwnd, WM_CLOSE, 0, 0);
  }});
  EXPECT_TRUE(boxes.calls().empty());
}

}  // namespace
