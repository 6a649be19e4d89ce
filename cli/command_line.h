#pragma once
// tavrolin-cli as a whole, save main: reads the arguments, opens the catalogue, runs one command.

#include <ostream>

// Runs the tool with argv[1] to argv[argc - 1]. Results, help and the version go to out; the
// store's messages ("TavroLin: <text>"), the tool's own notes and usage errors go to err.
// Returns the exit code (exit_codes.h).
int RunCommandLine(int argc, const char* const argv[], std::ostream& out, std::ostream& err);
