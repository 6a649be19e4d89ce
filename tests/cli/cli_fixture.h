#pragma once
// A fresh home with an empty catalogue folder "cat", the tool run in-process on it, and the
// catalogue files written or read byte by byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "tests/support/temp_home.h"

struct RunResult {
  int code;
  std::string out;
  std::string err;
};

// One 30-byte record: picid's bytes (up to 9, so a name without terminator can be written), ext
// and date, p1 and p2 zero.
inline std::string Record(std::string_view picid, std::string_view ext, std::string_view date) {
  std::string record(30, '\0');
  record.replace(0, std::min<std::size_t>(picid.size(), 9), picid.substr(0, 9));
  record.replace(9, ext.size(), ext);
  record.replace(13, date.size(), date);
  return record;
}

inline std::string Count(std::int32_t count) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &count, 4);  // little-endian, as the machine is
  return bytes;
}

class CliTest : public ::testing::Test {
 protected:
  CliTest() : cat(home.mkdir("cat")) {}

  // tavrolin-cli args..., on the configured catalogue, with input on its standard input.
  static RunResult RunConfigured(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), "tavrolin-cli");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::istringstream in(input);
    std::ostringstream out, err;
    int code = RunCommandLine(static_cast<int>(argv.size()), argv.data(), in, out, err);
    return {code, out.str(), err.str()};
  }

  // tavrolin-cli --home <cat> args...
  RunResult Run(std::vector<std::string> args, const std::string& input = "") const {
    args.insert(args.begin(), {"--home", cat});
    return RunConfigured(std::move(args), input);
  }

  // Writes the catalogue files of "cat" with these records, all counted.
  void WriteCatalogue(const std::vector<std::string>& records) {
    std::string data;
    for (const std::string& record : records) data += record;
    home.write("cat/compfile.dat", data);
    home.write("cat/compfile.idx", Count(static_cast<std::int32_t>(records.size())));
  }

  std::string Data() const { return home.read("cat/compfile.dat"); }
  std::string Index() const { return home.read("cat/compfile.idx"); }

  TempHome home;
  std::string cat;
};
