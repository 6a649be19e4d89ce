/*
 * Prepares, runs and inspects the window program for tests. A test makes the home or a catalogue
 * first, then passes its steps to RunProgram, and may read the data file back afterwards.
 * MakeCatalogue closes the store again, so that the program opens it itself.
 */
#include "tests/support/window_fixture.h"

#include <cstdio>
#include <cstring>

#include "app/dialogs.h"
#include "platform/user/styles.h"
#include "platform/user/winmain.h"
#include "resources/ui/uiresources.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"

void WindowTest::SetUp() { RegisterUiResources(); }

void WindowTest::TearDown() {
  Fcpquit();
  hwnd = 0;
  ghInst = 0;
  Homedir[0] = '\0';
  Inifile[0] = '\0';
  hlp_filename[0] = '\0';
}

void WindowTest::MakeHome() { home.mkdir("tavro"); }

void WindowTest::MakeCatalogue(const std::vector<std::string>& names) {
  std::string folder = home.mkdir("tavro");
  ASSERT_EQ(Fcpopen(0, folder.c_str()), 0);
  for (const std::string& name : names) {
    recform record{};
    std::snprintf(record.picid, sizeof record.picid, "%s", name.c_str());
    std::snprintf(record.ext, sizeof record.ext, "GIF");
    std::snprintf(record.date, sizeof record.date, "03/06/96");
    ASSERT_EQ(Fcpadd(0, &record, 0), 0) << name;
  }
  Fcpquit();
}

// Reads the files directly, without the store: a four-byte count from the index, then names at the
// start of 30-byte slots. A count of 3 over 75 bytes of data gives two names, since the third slot
// would end at 90.
std::vector<std::string> WindowTest::DataFileNames() const {
  std::string count = home.read("tavro/compfile.idx");
  std::string data = home.read("tavro/compfile.dat");
  std::vector<std::string> names;
  if (count.size() < 4) return names;
  std::int32_t n = 0;
  std::memcpy(&n, count.data(), 4);
  for (std::int32_t k = 0; k < n && (k + 1) * 30 <= static_cast<std::int32_t>(data.size()); ++k) {
    names.emplace_back(data.c_str() + k * 30);
  }
  return names;
}

int WindowTest::RunProgram(std::vector<std::function<void()>> steps) {
  for (auto& step : steps) uitest::QueueStep(std::move(step));
  char commandLine[] = "";
  return WINMAIN(kProgramInstance, 0, commandLine, SW_SHOWNORMAL);
}

void WindowTest::ExpectQuitByItself() { EXPECT_FALSE(uitest::LoopStarved()) << "the program did not end by itself"; }
