// The window program and tavrolin-cli on one catalogue at once. The window program holds the
// catalogue's lock only while it works on it, so the tool reads and writes beside the open window,
// and the window sees the tool's changes before its next search; while another program holds the
// lock, the window program's start-up says who, waits, and touches nothing; and a window program
// killed in the middle of its work locks no one out.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/user/uitest.h"
#include "platform/user/window.h"
#include "resources/ui/zekmenu.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "tests/reliability/catalogue_check.h"
#include "tests/reliability/child_process.h"
#include "tests/support/window_fixture.h"

namespace {

const std::vector<std::string> kNames = {"C", "A", "B"};

class WindowAndTool : public WindowTest {
 protected:
  std::string Catalogue() const { return home.host("tavro"); }

  // Writes ~/tavro (the default C:\tavro) with kNames in that slot order.
  void WriteCatalogue() {
    home.mkdir("tavro");
    home.write("tavro/compfile.dat", SlotRecords(kNames));
    home.write("tavro/compfile.idx", std::string("\x03\0\0\0", 4));
    data_ = home.read("tavro/compfile.dat");
    index_ = home.read("tavro/compfile.idx");
  }
  void ExpectUnchanged() const {
    EXPECT_EQ(home.read("tavro/compfile.dat"), data_) << "the data file changed";
    EXPECT_EQ(home.read("tavro/compfile.idx"), index_) << "the index file changed";
    EXPECT_FALSE(home.exists("tavro/compfile.tmp"));
  }

  struct Result {
    int code;
    std::string out, err;
  };
  Result Tool(const std::vector<std::string>& args) {
    std::vector<std::string> all{"--home", Catalogue()};
    all.insert(all.end(), args.begin(), args.end());
    const int code = WaitChild(
        StartChild(TAVROLIN_CLI_PATH, all, {.outFd = -1, .outPath = home.host("out.txt"), .errPath = home.host("err.txt"), .closeFd = -1}));
    return {code, home.read("out.txt"), home.read("err.txt")};
  }

  // Afterwards the tool adds, and the catalogue keeps its promise.
  void ExpectTheToolAddsAndTheCatalogueIsSound() {
    const Result add = Tool({"add", "--date", "03/06/96", "new.gif"});
    EXPECT_EQ(add.code, 0) << add.err;
    Told told = Told::Catalogue(kNames);
    told.Added("NEW", RecordBytes("NEW", "GIF", "03/06/96"));
    CheckCatalogue(told, Catalogue(), boxes, "after the window program");
  }

  std::string data_, index_;
};

TEST_F(WindowAndTool, BesideTheOpenWindowTheToolReadsAndWritesAndTheWindowSeesItAtOnce) {
  WriteCatalogue();
  const int result = RunProgram({[&] {
    EXPECT_NE(hwnd, 0);
    // Readers and writers of the tool answer at once while the window is open.
    EXPECT_EQ(Tool({"check", "--name", "a.gif", "z.gif"}).out, "present\tA\ta.gif\nabsent\tZ\tz.gif\n");
    EXPECT_EQ(Tool({"count"}).out, "3\n");
    EXPECT_EQ(Tool({"add", "--date", "03/06/96", "new.gif"}).out, "added\tNEW\tnew.gif\n");
    EXPECT_EQ(Tool({"delete", "C"}).out, "deleted\tC\n");

    // The window's store finds what the tool added, and not what it deleted, at its next look.
    recform key{};
    std::strcpy(key.picid, "NEW");
    EXPECT_EQ(Fcpget(hwnd, &key), 0);
    EXPECT_STREQ(key.date, "03/06/96");
    std::strcpy(key.picid, "C");
    EXPECT_NE(Fcpget(hwnd, &key), 0);
    EXPECT_EQ(Fcpcount(), 3);

    // And the tool sees what the window adds.
    recform added{};
    std::strcpy(added.picid, "WINDOW");
    std::strcpy(added.date, "12/31/99");
    EXPECT_EQ(Fcpadd(hwnd, &added, 0), 0);
    EXPECT_EQ(Tool({"check", "--name", "window.jpg"}).out, "present\tWINDOW\twindow.jpg\n");
    EXPECT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_EXIT));
  }});
  EXPECT_EQ(result, 0);
  ExpectQuitByItself();
  EXPECT_TRUE(boxes.calls().empty()) << ::testing::PrintToString(boxes.texts());
  Told told = Told::Catalogue(kNames);
  told.Deleted("C");
  told.Added("NEW", RecordBytes("NEW", "GIF", "03/06/96"));
  told.Added("WINDOW", RecordBytes("WINDOW", "", "12/31/99"));
  CheckCatalogue(told, Catalogue(), boxes, "after the window program and the tool");
}

TEST_F(WindowAndTool, WhileAnotherProgramHoldsTheCatalogueTheWindowProgramSaysWhoAndTouchesNothing) {
  WriteCatalogue();
  const pid_t holder = StartChild("/usr/bin/flock", {"--exclusive", "--close", Catalogue(), "sleep", "30"},
                                  {.outFd = -1, .outPath = home.host("holder.txt"), .errPath = home.host("holder-err.txt"), .closeFd = -1});
  ASSERT_TRUE(WaitFor([&] { return LockHeld(Catalogue()); }, std::chrono::seconds(20)));

  FcpSetLockWait(200);
  EXPECT_EQ(RunProgram({}), 0);
  ExpectQuitByItself();
  // The store says who holds the catalogue; a busy catalogue is not a missing install.
  ASSERT_EQ(boxes.texts().size(), 1u) << ::testing::PrintToString(boxes.texts());
  EXPECT_EQ(boxes.texts()[0].rfind("The catalogue in " + Catalogue() + " is in use by flock (process ", 0), 0u)
      << boxes.texts()[0];
  ExpectUnchanged();

  KillChild(holder);
  boxes.clear();
  EXPECT_EQ(RunProgram({[] { EXPECT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_EXIT)); }}), 0);
  EXPECT_TRUE(boxes.calls().empty()) << "the killed holder's lock went with it";
  FcpSetLockWait(5000);
}

TEST_F(WindowAndTool, TheWindowProgramKilledWhileItRunsLocksNoOneOut) {
  WriteCatalogue();
  const std::string runtime = home.mkdir("run");
  chmod(runtime.c_str(), 0700);
  const pid_t window = StartChild(TAVROLIN_EXE, {}, {.outFd = -1, .outPath = home.host("window.txt"), .errPath = home.host("window-err.txt"), .closeFd = -1},
                                  {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime});
  ASSERT_TRUE(WaitFor([&] { return home.exists("tavro/compfile.gen"); }, std::chrono::seconds(30)))
      << "the window program never opened the catalogue: " << home.read("window-err.txt");
  EXPECT_EQ(Tool({"count"}).out, "3\n") << "the open window holds no lock";

  KillChild(window);
  ExpectTheToolAddsAndTheCatalogueIsSound();
}

}  // namespace
