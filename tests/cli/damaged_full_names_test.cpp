// Damage inside the store of full names and fingerprints: a flipped bit anywhere in it either
// changes no answer or stops the command with a message that names the file; it never gives a
// changed name, date or hash as an answer.

#include <string>
#include <vector>

#include "tests/cli/cli_fixture.h"

namespace {

using CliDamagedFullNames = CliTest;

TEST_F(CliDamagedFullNames, NoSingleBitFlipInTheStoreGivesAChangedAnswer) {
  std::vector<std::string> files;
  // Enough rows that their pages outweigh those that a store of no pictures leaves empty (the
  // indexes of image data and look-alikes).
  for (int i = 0; i < 400; ++i) {
    const std::string name = "A rather long picture name " + std::to_string(i) + (i % 2 ? ".jpg" : ".png");
    files.push_back(home.write("card/" + name, "the picture " + std::to_string(i)));
  }
  std::vector<std::string> add = {"add", "--date", "12/25/26"};
  add.insert(add.end(), files.begin(), files.end());
  ASSERT_EQ(Run(add).code, 0);
  std::vector<std::string> check = {"check"};
  check.insert(check.end(), files.begin(), files.end());
  const std::vector<std::vector<std::string>> commands = {{"list", "--long"}, check, {"count"}};
  std::vector<std::string> sound;
  for (const auto& command : commands) {
    RunResult run = Run(command);
    ASSERT_EQ(run.code, 0) << run.err;
    sound.push_back(run.out);
  }

  const std::string db = cat + "/compfile.db";
  const std::string bytes = home.read("cat/compfile.db");
  ASSERT_GT(bytes.size(), 4096u * 3) << "a store of several pages";
  constexpr int kFlips = 240;
  int stopped = 0;
  for (int flip = 0; flip < kFlips; ++flip) {
    // Spread over every page and every part of one, each bit of a byte in turn.
    const std::size_t at = (static_cast<std::size_t>(flip) * 7919 * 13) % bytes.size();
    const int bit = flip % 8;
    SCOPED_TRACE(testing::Message() << "bit " << bit << " of byte " << at);
    std::string damaged = bytes;
    damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
    home.write("cat/compfile.db", damaged);
    bool failed = false;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      RunResult run = Run(commands[i]);
      if (run.code == 0) {
        EXPECT_TRUE(run.out == sound[i]) << commands[i][0] << " answered from damage: " << run.out.substr(0, 200);
      } else {
        failed = true;
        EXPECT_NE(run.err.find(db), std::string::npos) << run.err;
      }
    }
    stopped += failed;
  }
  EXPECT_GT(stopped, kFlips / 2) << "most bits lie in pages that each command reads";
}

}  // namespace
