#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/catalogue.h"
#include "cli/commands.h"
#include "cli/message_log.h"
#include "tests/cli/cli_fixture.h"

namespace {

using CliListPaging = CliTest;

// Five entries named BADREC (three empty names, one without terminator, one so named) between
// B and C: every page size from 1 up puts a page's end somewhere inside or around them. Listed
// alike, each of them, once a full name is catalogued beside them.
TEST_F(CliListPaging, EqualNamesAcrossAPageEndAreNeitherLostNorRepeated) {
  WriteCatalogue({Record("C", "", "03/06/96"), Record("", "", "03/06/96"), Record("B", "", "03/06/96"),
                  Record("NOTERMINA", "", "03/06/96"), Record("BADREC", "", "03/06/96"),
                  Record("A", "", "03/06/96"), Record("", "", "03/06/96"), Record("Z", "", "03/06/96"),
                  Record("", "", "03/06/96")});
  std::vector<std::string> all = {"A", "B", "BADREC", "BADREC", "BADREC", "BADREC", "BADREC", "C", "Z"};

  for (const bool withFullName : {false, true}) {
    SCOPED_TRACE(withFullName ? "with a full name" : "8.3 names only");
    if (withFullName) {
      ASSERT_EQ(Run({"add", "--date", "03/06/96", "Beach day.png"}).code, 0);
      all.insert(all.begin() + 7, "Beach day.png");
    }
    std::ostringstream err;
    MessageLog log(err);
    OpenCatalogue catalogue(cat);
    ASSERT_TRUE(catalogue.opened()) << err.str();

    for (int pageSize = 1; pageSize <= 10; ++pageSize) {
      for (std::optional<std::string> from : {std::optional<std::string>(), std::optional<std::string>("B"),
                                              std::optional<std::string>("BADREC")}) {
        for (std::optional<long long> count : {std::optional<long long>(), std::optional<long long>(1),
                                               std::optional<long long>(3), std::optional<long long>(6)}) {
          std::string expected;
          long long left = count.value_or(1000);
          for (const std::string& name : all) {
            if (from && name < *from) continue;
            if (left-- <= 0) break;
            expected += name + "\n";
          }
          std::ostringstream out;
          Report report(out, OutputFormat::Lines);
          Progress progress(err, /*terminal=*/false);
          Output io{report, err, log, progress};
          EXPECT_EQ(ListNames(from, count, /*withRecord=*/false, io, pageSize), ExitCode::Ok);
          EXPECT_EQ(out.str(), expected) << "page " << pageSize << " from " << from.value_or("(first)")
                                         << " count " << count.value_or(-1);
        }
      }
    }
    EXPECT_EQ(err.str(), "");
  }
}

}  // namespace
