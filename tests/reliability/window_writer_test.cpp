// The window program and tavrolin-cli on one catalogue at once. While the window program holds
// it, the tool's writers are turned away and change nothing; while the tool holds it, the window
// program's start-up says why it cannot open and touches nothing; and a window program killed
// while it holds the catalogue locks no one out.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/TAVROLIN.h"
#include "platform/user/uitest.h"
#include "platform/user/window.h"
#include "resources/ui/zekmenu.h"
#include "store/FCP.h"
#include "tests/reliability/catalogue_check.h"
#include "tests/reliability/child_process.h"
#include "tests/window/window_fixture.h"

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

  // Every writer of the tool is turned away with the store's message, and nothing changes.
  void ExpectEveryWriterTurnedAway() {
    const std::string inUse = "TavroLin: The catalogue in " + Catalogue() + " is in use by another program.\n";
    for (const std::vector<std::string>& writer :
         {std::vector<std::string>{"add", "new.gif"}, {"delete", "A"}, {"resequence"}}) {
      SCOPED_TRACE(writer[0]);
      const Result second = Tool(writer);
      EXPECT_EQ(second.code, 2);
      EXPECT_EQ(second.out, "");
      EXPECT_EQ(second.err, inUse);
      ExpectUnchanged();
    }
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

TEST_F(WindowAndTool, WhileTheWindowProgramRunsTheToolChangesNothing) {
  WriteCatalogue();
  const int result = RunProgram({[&] {
    EXPECT_NE(hwnd, 0);
    ExpectEveryWriterTurnedAway();
    EXPECT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_EXIT));
  }});
  EXPECT_EQ(result, 0);
  ExpectQuitByItself();
  EXPECT_TRUE(boxes.calls().empty());
  ExpectTheToolAddsAndTheCatalogueIsSound();
}

TEST_F(WindowAndTool, WhileTheToolHoldsTheCatalogueTheWindowProgramSaysSoAndTouchesNothing) {
  // Enough names that the tool's listing overflows a pipe nobody reads: it blocks, holding them.
  home.mkdir("tavro");
  {
    ASSERT_EQ(Fcpopen(0, Catalogue().c_str()), 0);
    for (int i = 0; i < 5000; ++i) {
      recform record{};
      std::snprintf(record.picid, sizeof record.picid, "N%d", 10000 + i);
      ASSERT_EQ(Fcpadd(0, &record, 4999 - i), 0);
    }
    Fcpquit();
  }
  data_ = home.read("tavro/compfile.dat");
  index_ = home.read("tavro/compfile.idx");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[0], F_SETPIPE_SZ, 4096);
  const pid_t holder = StartChild(TAVROLIN_CLI_PATH, {"--home", Catalogue(), "list"},
                                  {.outFd = fds[1], .outPath = "", .errPath = "", .closeFd = fds[0]});
  close(fds[1]);
  pollfd ready{fds[0], POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 20000), 1);

  EXPECT_EQ(RunProgram({}), 0);
  ExpectQuitByItself();
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"The catalogue in C:\\tavro is in use by another program.",
                                                     "Init Failed - have you run install.exe?"}));
  ExpectUnchanged();

  KillChild(holder);
  close(fds[0]);
  boxes.clear();
  EXPECT_EQ(RunProgram({[] { EXPECT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_EXIT)); }}), 0);
  EXPECT_TRUE(boxes.calls().empty()) << "the killed tool's lock file locks no one out";
}

TEST_F(WindowAndTool, TheWindowProgramKilledWhileItHoldsTheCatalogueLocksNoOneOut) {
  WriteCatalogue();
  const std::string runtime = home.mkdir("run");
  chmod(runtime.c_str(), 0700);
  const pid_t window = StartChild(TAVROLIN_EXE, {}, {.outFd = -1, .outPath = home.host("window.txt"), .errPath = home.host("window-err.txt"), .closeFd = -1},
                                  {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime});
  ASSERT_TRUE(WaitFor([&] { return LockHeld(Catalogue() + "/compfile.lck"); }, std::chrono::seconds(30)))
      << "the window program never opened the catalogue: " << home.read("window-err.txt");
  ExpectEveryWriterTurnedAway();

  KillChild(window);
  EXPECT_TRUE(home.exists("tavro/compfile.lck"));
  ExpectTheToolAddsAndTheCatalogueIsSound();
}

}  // namespace
