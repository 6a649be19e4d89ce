// tavrolin-cli's add in batches: a line "added" is printed only once its batch has ended on disk,
// a long list goes in several batches, and a batch whose end fails reports every add of it as
// failed while the batches before it stand.

#include <sstream>

#include "cli/catalogue.h"
#include "cli/commands.h"
#include "cli/message_log.h"
#include "cli/file_list.h"
#include "tests/reliability/reliability_fixture.h"

namespace {

class CliBatches : public ReliabilityTest {
 protected:
  // tavrolin-cli add --date 03/06/96 files..., with batches of batchRecords records.
  std::string Add(const std::vector<std::string>& files, int batchRecords, ExitCode* code) {
    std::ostringstream out, err;
    MessageLog log(err);
    Report report(out, OutputFormat::Lines);
    Progress progress(err, /*terminal=*/false);
    Output io{report, err, progress};
    OpenCatalogue catalogue(cat);
    EXPECT_TRUE(catalogue.opened());
    std::istringstream noInput;
    FileList list(files, InputOptions{}, noInput, err);
    *code = AddFiles(list, std::string("03/06/96"), io, batchRecords);
    errors = err.str();
    return out.str();
  }
  std::string errors;
};

const std::vector<std::string> kFiles = {"a.gif", "pics/", "b.gif", "c.gif", "d.gif", "e.gif"};

TEST_F(CliBatches, EachBatchEndsOnDiskBeforeItsLinesAndTheLinesKeepTheirOrder) {
  {
    ExitCode code;
    Add({}, 2, &code);  // a new catalogue, so that the calls below are the batches' own
  }
  ExitCode code;
  faults::Reset();
  const std::string out = Add(kFiles, 2, &code);
  EXPECT_EQ(code, ExitCode::Negative);  // the skipped file
  EXPECT_EQ(out, "added\tA\ta.gif\nskipped\t\tempty name\tpics/\nadded\tB\tb.gif\n"
                 "added\tC\tc.gif\nadded\tD\td.gif\nadded\tE\te.gif\n");
  // Three batches of at most two records, each ended by two flushes: the records, then the count.
  EXPECT_EQ(faults::FileCallsMade(FileCall::Sync), 3 * 2);
}

TEST_F(CliBatches, ABatchWhoseEndFailsReportsEachOfItsAddsAsFailed) {
  {
    ExitCode code;
    Add({}, 2, &code);  // a new catalogue, so that the calls below are the batches' own
  }
  ExitCode code;
  faults::Reset();
  faults::FailFileCall(FileCall::Sync, 3);  // the records of the second batch
  const std::string out = Add(kFiles, 2, &code);
  EXPECT_EQ(code, ExitCode::Failure);
  EXPECT_EQ(out, "added\tA\ta.gif\nskipped\t\tempty name\tpics/\nadded\tB\tb.gif\n"
                 "failed\tC\tc.gif\nfailed\tD\td.gif\nadded\tE\te.gif\n");
  EXPECT_EQ(errors, "TavroLin: FCP011 error writing to data file\n");
  faults::Reset();
  Told told;
  for (const char* name : {"A", "B", "E"}) told.Added(name, RecordBytes(name, "GIF", "03/06/96"));
  for (const char* name : {"C", "D"}) told.NotSureAdded(name, RecordBytes(name, "GIF", "03/06/96"));
  CheckCatalogue(told, cat, messages, "after a failed batch");
  ASSERT_EQ(Fcpopen(0, cat.c_str()), 0);
  EXPECT_EQ(Fcpcount(), 3) << "the failed batch was undone as a whole";
}

}  // namespace
