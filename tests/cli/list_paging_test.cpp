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
          Output io{report, err, progress};
          EXPECT_EQ(ListNames(from, count, /*withRecord=*/false, io, pageSize), ExitCode::Ok);
          EXPECT_EQ(out.str(), expected) << "page " << pageSize << " from " << from.value_or("(first)")
                                         << " count " << count.value_or(-1);
        }
      }
    }
    EXPECT_EQ(err.str(), "");
  }
}

// Full names whose base is an 8.3 name's and whose extension sorts before that record's stand
// before it; a page that ends on the 8.3 name goes on after it, never back to them.
TEST_F(CliListPaging, APageEndingOnAnEightThreeNameGoesOnAfterItAndNotBeforeIt) {
  ASSERT_EQ(Run({"add", "--date", "03/06/96", "ab.jpg", "ab.a b", "ab.b c", "ab.z z", "abc.gif"}).code, 0);
  const std::string all = "ab.a b\nab.b c\nAB\nab.z z\nABC\n";
  std::ostringstream err;
  MessageLog log(err);
  OpenCatalogue catalogue(cat);
  ASSERT_TRUE(catalogue.opened()) << err.str();
  for (int pageSize = 1; pageSize <= 6; ++pageSize) {
    for (const bool withRecord : {false, true}) {
      std::ostringstream out;
      Report report(out, OutputFormat::Lines);
      Progress progress(err, /*terminal=*/false);
      Output io{report, err, progress};
      EXPECT_EQ(ListNames(std::nullopt, std::nullopt, withRecord, io, pageSize), ExitCode::Ok);
      std::string names;
      std::istringstream lines(out.str());
      for (std::string line; std::getline(lines, line);) names += line.substr(0, line.find('\t')) + "\n";
      EXPECT_EQ(names, all) << "page " << pageSize << (withRecord ? " --long" : "");
    }
  }
  EXPECT_EQ(err.str(), "");
}

}  // namespace
