// The Add Files dialog's batch under every failing file call and every refused memory request of
// one press of Add: the store (or the dialog) shows why, the counter lines show as added exactly
// what the catalogue grew by, and the catalogue keeps its promise. The store undoes a batch whose
// end cannot be made durable, so "Added:" must not count what each add answered along the way.

#include <ctime>
#include <iostream>

#include "app/navigate.h"
#include "platform/kernel/faults.h"
#include "tests/reliability/catalogue_check.h"
#include "tests/support/adddlg_fixture.h"

namespace {

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[9];
  std::strftime(date, sizeof date, "%m/%d/%y", &local);
  return date;
}

struct Kind {
  const char* name;
  FileCall call;
  bool memory;
};
const Kind kKinds[] = {{"read", FileCall::Read, false},  {"write", FileCall::Write, false},
                       {"seek", FileCall::Seek, false},  {"sync", FileCall::Sync, false},
                       {"memory", FileCall::Open, true}};

const std::vector<std::string> kCatalogue = {"K", "B"};
const std::vector<std::string> kFiles = {"a.jpg", "b.jpg", "c.gif", "d.png", "e.jpg"};  // B is catalogued

using AddDialogFaults = AddDialogTest;

TEST_F(AddDialogFaults, AddedCountsWhatTheCatalogueGrewByWhateverFails) {
  for (const std::string& file : kFiles) home.write("tavro/pics/" + file, "");
  const std::string catalogue = home.host("tavro");
  long points = 0;
  for (const Kind& kind : kKinds) {
    for (bool persist : {false, true}) {
      for (long nth = 1;; ++nth) {
        const std::string what = std::string(kind.name) + " call " + std::to_string(nth) + (persist ? " on" : "");
        SCOPED_TRACE(what);
        Fcpquit();
        home.write("tavro/compfile.dat", SlotRecords(kCatalogue));
        home.write("tavro/compfile.idx", std::string("\x02\0\0\0", 4));
        ASSERT_EQ(StartUp(), 0);
        HWND hDlg = Open("\\tavro\\pics\\");
        ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
        boxes.clear();

        faults::Scope scope;
        if (kind.memory) {
          faults::FailMemoryRequest(nth, persist);
        } else {
          faults::FailFileCall(kind.call, nth, persist);
        }
        ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
        const bool fired = faults::FaultFired();
        faults::Reset();

        const std::int32_t grown = Fcpcount() - 2;
        EXPECT_EQ(Text(hDlg, kAddedLineId), "Added: " + std::to_string(grown));
        const bool allWent = Text(hDlg, kDuplicatesLineId) == "Duplicates: 1" && grown == 4;
        EXPECT_EQ(allWent, boxes.calls().empty()) << "a message exactly when something went wrong";
        ASSERT_TRUE(uitest::Click(hDlg, kAddExitButtonId));
        Fcpquit();

        // What the dialog counted is in the catalogue: as many of the new files as it said, each
        // with its own record, and every other name with its own.
        Told told = Told::Catalogue(kCatalogue);
        for (const auto& [name, ext] : {std::pair{"A", "JPG"}, {"C", "GIF"}, {"D", "PNG"}, {"E", "JPG"}}) {
          told.NotSureAdded(name, RecordBytes(name, ext, Today()));
        }
        if (!CheckCatalogue(told, catalogue, boxes, what)) return;
        ASSERT_EQ(Fcpopen(0, catalogue.c_str()), 0);
        EXPECT_EQ(Fcpcount(), 2 + grown) << "the reopened catalogue holds what was counted";
        Fcpquit();
        if (!fired) break;
        ++points;
      }
    }
  }
  std::cout << "[ figures  ] failure points of one press of Add: " << points << '\n';
}

}  // namespace

namespace {

TEST_F(AddDialogFaults, ScrunchWithoutMemoryShowsInf034AndLeavesTheRow) {
  char row[] = "---- misc ";
  faults::Scope scope;
  faults::FailMemoryRequest(1);
  Scrunch(hwnd, row);
  EXPECT_TRUE(faults::FaultFired());
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"INF034 error on local memory allocate"});
  EXPECT_STREQ(row, "---- misc ") << "the row is used untrimmed";
  faults::Reset();
  Scrunch(hwnd, row);
  EXPECT_STREQ(row, "misc");
}

}  // namespace
