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
      {{"check", "a.gif", "b.gif"}, FileCall::Read, "failed\tA\ta.gif\nfailed\tB\tb.gif\n"},
      {{"info", "a"}, FileCall::Read, ""},
      {{"delete", "a"}, FileCall::Read, "failed\tA\n"},
      {{"resequence"}, FileCall::Write, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    WriteCatalogue({Record("B", "GIF", "03/06/96"), Record("A", "GIF", "03/06/96")});
    const std::string data = Data(), index = Index();

    faults::Scope scope;
    ASSERT_EQ(Run({"count"}).code, 0);
    const long opening = faults::FileCallsMade(c.kind);
    faults::Reset();
    faults::FailFileCall(c.kind, opening + 1, /*persist=*/true);

    RunResult run = Run(c.args);
    EXPECT_TRUE(faults::FaultFired());
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err.rfind("TavroLin: ", 0), 0u) << run.err;
    faults::Reset();

    EXPECT_EQ(Index(), index);
    EXPECT_EQ(Data().substr(0, 60), data);
    EXPECT_EQ(Run({"list"}).out, "A\nB\n");
  }
}

}  // namespace
