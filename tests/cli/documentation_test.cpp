// The bash completion and the man page know every command and option that the tool itself knows,
// read from its own --help, so that a new option cannot be forgotten in either.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace {

// What the completion offers after the words typed (the last one being completed).
std::set<std::string> Offered(const std::vector<std::string>& words) {
  std::string script = "source '" TAVROLIN_CLI_COMPLETION "'; COMP_WORDS=(";
  for (const std::string& word : words) script += "'" + word + "' ";
  script += "); COMP_CWORD=" + std::to_string(words.size() - 1) + "; _tavrolin_cli; printf '%s\\n' \"${COMPREPLY[@]}\"";
  std::string command = "bash -c \"$(cat <<'EOS'\n" + script + "\nEOS\n)\"";
  std::set<std::string> offered;
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  if (!pipe) return offered;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string word(line);
    if (!word.empty() && word.back() == '\n') word.pop_back();
    if (!word.empty()) offered.insert(word);
  }
  EXPECT_EQ(pclose(pipe), 0);
  return offered;
}

// The help of args: the options it lists ("-r,--recursive" gives both), or under "Subcommands:"
// the commands.
std::set<std::string> InHelp(std::vector<std::string> args, bool commands) {
  args.insert(args.begin(), "tavrolin-cli");
  args.push_back("--help");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::istringstream in;
  std::ostringstream out, err;
  RunCommandLine(static_cast<int>(argv.size()), argv.data(), in, out, err);
  std::set<std::string> names;
  std::istringstream help(out.str());
  bool inCommands = false;
  for (std::string line; std::getline(help, line);) {
    if (line.empty() || line[0] != ' ') {
      inCommands = line == "Subcommands:";
      continue;
    }
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (commands ? !inCommands : first[0] != '-') continue;
    std::istringstream split(first);
    for (std::string name; std::getline(split, name, ',');) names.insert(name);
  }
  return names;
}

TEST(CliCompletion, OffersEveryCommandAndOptionOfTheHelp) {
  EXPECT_EQ(Offered({"tavrolin-cli", ""}), InHelp({}, true));
  std::set<std::string> global = InHelp({}, false);
  global.erase("-h");  // the short spelling of --help is not worth a completion
  for (const std::string& option : global) EXPECT_TRUE(Offered({"tavrolin-cli", "-"}).count(option)) << option;

  for (const char* command : {"add", "check", "info", "list", "delete", "resequence", "count", "import", "export", "restore"}) {
    std::set<std::string> offered = Offered({"tavrolin-cli", "--home", "/x", command, "-"});
    for (const std::string& option : InHelp({command}, false)) {
      if (option == "-h") continue;
      EXPECT_TRUE(offered.count(option)) << command << " " << option;
    }
  }
}

// The whole help of args --help, as the tool writes it.
std::string HelpText(std::vector<std::string> args) {
  args.insert(args.begin(), "tavrolin-cli");
  args.push_back("--help");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(RunCommandLine(static_cast<int>(argv.size()), argv.data(), in, out, err), 0);
  return out.str();
}

// COMMAND --help tells that command's own output and exit codes, not the overview of them all.
TEST(CliHelp, EveryCommandHasAHelpOfItsOwn) {
  const std::string overview = HelpText({});
  EXPECT_NE(overview.find("COMMAND --help"), std::string::npos);
  const std::map<std::string, const char*> ownLine = {
      {"add", "changed NAME PATH"},  {"check", "copy NAME OTHER PATH"}, {"info", "NAME EXT DATE"},
      {"list", "FROM on"},            {"delete", "not found NAME"},      {"resequence", "resequenced COUNT"},
      {"count", "COUNT, the number"}, {"export", "tavrolin_export_end"}, {"restore", "restored NAME  "},
  };
  for (const std::string& command : InHelp({}, true)) {
    const std::string help = HelpText({command});
    EXPECT_EQ(help.find("COMMAND --help"), std::string::npos) << command << " shows the overview";
    EXPECT_NE(help.find("Exit codes:"), std::string::npos) << command;
    if (auto own = ownLine.find(command); own != ownLine.end()) {
      EXPECT_NE(help.find(own->second), std::string::npos) << command;
    }
    // None of the overview's lines of every command's output: a help of its own, not the same text.
    if (command != "resequence") {
      EXPECT_EQ(help.find("resequenced COUNT (the number"), std::string::npos) << command;
    }
    if (command != "add") {
      EXPECT_EQ(help.find("added NAME PATH | duplicate NAME PATH"), std::string::npos) << command;
    }
  }
}

TEST(CliManPage, DescribesEveryCommandAndOption) {
  std::ifstream file(TAVROLIN_CLI_MAN_PAGE);
  ASSERT_TRUE(file) << TAVROLIN_CLI_MAN_PAGE;
  std::stringstream page;
  page << file.rdbuf();
  // roff writes a minus as "\-".
  auto roff = [](const std::string& text) {
    std::string escaped;
    for (char c : text) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    return escaped;
  };
  for (const std::string& command : InHelp({}, true)) {
    EXPECT_NE(page.str().find(".B " + command), std::string::npos) << command;
  }
  std::set<std::string> options = InHelp({}, false);
  for (const char* command : {"add", "check", "info", "list", "delete", "resequence", "count", "import", "export", "restore"}) {
    for (const std::string& option : InHelp({command}, false)) options.insert(option);
  }
  options.erase("-h");
  options.erase("--help");
  options.erase("--version");
  for (const std::string& option : options) {
    EXPECT_NE(page.str().find(roff(option)), std::string::npos) << option;
  }
}

}  // namespace
