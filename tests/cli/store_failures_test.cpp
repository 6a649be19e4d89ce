#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/faults.h"
#include "tests/cli/cli_fixture.h"

namespace {

using CliStoreFailures = CliTest;

// Every file call of a kind fails once the catalogue is open, so that the command's own store
// call meets the failure: the store shows its message, the tool prints "failed" where it prints
// a line, exits 2, and the catalogue stays as it was.
TEST_F(CliStoreFailures, AFailureTheStoreReportsExitsTwoAndChangesNothing) {
  struct Case {
    std::vector<std::string> args;
    FileCall kind;
    const char* out;
  } cases[] = {
      {{"add", "--date", "03/06/96", "c.gif"}, FileCall::Write, "failed\tC\tc.gif\n"},
      {{"check", "--name", "a.gif", "b.gif"}, FileCall::Read, "failed\tA\ta.gif\nfailed\tB\tb.gif\n"},
      {{"info", "a"}, FileCall::Read, ""},
      {{"delete", "b"}, FileCall::Read, "failed\tB\n"},  // B is in slot 0: its delete moves A
      {{"resequence"}, FileCall::Write, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    WriteCatalogue({Record("B", "GIF", "03/06/96"), Record("A", "GIF", "03/06/96")});
    const std::string data = Data(), index = Index();

    // The opening is counted on a command that opens the catalogue as this one does and then
    // makes no call of its own: a writer's opening also opens the store of full names for writing.
    const bool writes = c.args[0] == "add" || c.args[0] == "delete" || c.args[0] == "resequence";
    const std::vector<std::string> opensAlike = writes ? std::vector<std::string>{"add", "pics/"}
                                                       : std::vector<std::string>{"count"};
    Run(opensAlike);  // the first writer makes the store of full names; the command meets it made
    faults::Scope scope;
    Run(opensAlike);
    const long opening = faults::FileCallsMade(c.kind);
    faults::Reset();
    faults::FailFileCall(c.kind, opening + 1, /*persist=*/true);

    RunResult run = Run(c.args);
    EXPECT_TRUE(faults::FaultFired());
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err.rfind("TavroLin: ", 0), 0u) << run.err;
    // Each text once per command; the store of full names, whose reads fail too, may add its own.
    std::set<std::string> lines;
    std::istringstream said(run.err);
    for (std::string line; std::getline(said, line);) EXPECT_TRUE(lines.insert(line).second) << run.err;
    faults::Reset();

    EXPECT_EQ(Index(), index);
    EXPECT_EQ(Data().substr(0, 60), data);
    EXPECT_EQ(Run({"list"}).out, "A\nB\n");
  }
}

// A failure that does not go away (a full disk, a broken device) meets every name of a long
// command: the store's text is written once, with how often it came, and every name still says
// "failed".
TEST_F(CliStoreFailures, ARepeatedFailureIsWrittenOnceWithItsCount) {
  WriteCatalogue({Record("B", "GIF", "03/06/96"), Record("A", "GIF", "03/06/96")});
  faults::Scope scope;
  // The reads of an opening after the first, which built the table and kept it for the next.
  ASSERT_EQ(Run({"count"}).code, 0);
  faults::Reset();
  ASSERT_EQ(Run({"count"}).code, 0);
  const long opening = faults::FileCallsMade(FileCall::Read);
  faults::Reset();
  faults::FailFileCall(FileCall::Read, opening + 1, /*persist=*/true);

  std::string names;
  for (int i = 0; i < 300; ++i) names += (i % 2 ? "a.gif\n" : "b.gif\n");
  RunResult run = Run({"check", "--name", "-"}, names);
  faults::Reset();
  EXPECT_EQ(run.code, 2);
  std::size_t lines = 0;
  for (char c : run.out) lines += c == '\n';
  EXPECT_EQ(lines, 300u);
  EXPECT_EQ(run.out.find("present"), std::string::npos);
  ASSERT_EQ(run.err.find('\n') + 1, run.err.rfind("tavrolin-cli: ", std::string::npos)) << run.err;
  const std::string text = run.err.substr(0, run.err.find('\n'));
  EXPECT_EQ(text.rfind("TavroLin: FCP", 0), 0u) << text;
  EXPECT_EQ(run.err, text + "\ntavrolin-cli: the message \"" + text + "\" was shown 300 times in all\n");
}

// A read that fails once, anywhere in an export (the listing, a name's further pictures, the
// count at its end), is told and ends the command in failure: the export is never ended, so that
// restore refuses it, and the failure is not taken for another program's change.
TEST_F(CliStoreFailures, AnExportThatMeetsAFailedReadAnywhereIsNeverEnded) {
  const std::string beach = home.write("pics/Beach day 1.jpg", "sand");
  const std::string raw = home.write("pics2/Beach day 1.jpg", "raw sand");
  const std::string sun = home.write("pics/SUN.GIF", "sunshine");
  ASSERT_EQ(Run({"add", beach, raw, sun, home.write("pics/A long name.png", "long")}).code, 0);
  faults::Scope scope;
  ASSERT_EQ(Run({"export"}).code, 0);
  const long reads = faults::FileCallsMade(FileCall::Read);
  int told = 0;
  for (long nth = 1; nth <= reads; ++nth) {
    SCOPED_TRACE(nth);
    faults::Reset();
    faults::FailFileCall(FileCall::Read, nth);
    const RunResult run = Run({"export"});
    faults::Reset();
    if (run.err.find("TavroLin: ") == std::string::npos) {
      EXPECT_EQ(run.code, 0) << run.err;
      continue;
    }
    ++told;
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out.find("tavrolin_export_end"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("another program"), std::string::npos) << run.err;
  }
  EXPECT_GT(told, 0);
}

}  // namespace
