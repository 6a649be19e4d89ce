#pragma once
// The texts that --help writes after the options: an overview of the whole tool, and for each
// command its own output, exit codes and an example. A new command gets a text here and hands it
// to its parser with ->footer(...) where command_line.cpp makes it; without one it would show
// the overview.

extern const char* const kOverviewHelp;

extern const char* const kAddHelp;
extern const char* const kCheckHelp;
extern const char* const kInfoHelp;
extern const char* const kListHelp;
extern const char* const kDeleteHelp;
extern const char* const kResequenceHelp;
extern const char* const kCountHelp;
extern const char* const kExportHelp;
extern const char* const kRestoreHelp;
