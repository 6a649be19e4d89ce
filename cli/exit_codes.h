#pragma once
// The exit codes of tavrolin-cli, the same for every command.

enum class ExitCode : int {
  Ok = 0,          // every name did what was asked (added or skipped, present, deleted...)
  Negative = 1,    // some name is absent, not found or not catalogued
  Failure = 2,     // the catalogue cannot be opened, or the store reported a failure
  Usage = 64,      // the arguments make no sense; nothing was opened
};

constexpr int ToInt(ExitCode code) { return static_cast<int>(code); }
