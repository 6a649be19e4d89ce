#pragma once
// tavrolin-cli as a whole, save main: reads the arguments, opens the catalogue, runs one command.

#include <istream>
#include <ostream>

// Runs the tool with argv[1] to argv[argc - 1]. Results, help and the version go to out; the
// store's messages ("TavroLin: <text>"), the tool's own notes and usage errors go to err; the
// argument "-" reads paths from in. Progress is shown only when err is std::cerr on a terminal.
// Returns the exit code (exit_codes.h).
int RunCommandLine(int argc, const char* const argv[], std::istream& in, std::ostream& out, std::ostream& err);

// The same, with paths read from std::cin.
int RunCommandLine(int argc, const char* const argv[], std::ostream& out, std::ostream& err);
