#pragma once
// The import command's arguments and options, registered with the tool's parser, and the help that
// import --help shows beside them.

#include <string>

#include "cli/commands.h"

namespace CLI {
class App;
}

struct ImportArguments {
  std::string card, dest;
  ImportOptions options;
};

// Adds the import command to app; what the user gives lands in args. The template is checked
// while parsing, so a bad one is a usage error and opens nothing.
CLI::App* AddImportCommand(CLI::App& app, ImportArguments& args);
