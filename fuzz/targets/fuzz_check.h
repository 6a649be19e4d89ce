#pragma once
// What the fuzz targets share: a check that stops the run at once, so that the fuzzer keeps the
// input that broke a rule (not only inputs that crash), and message boxes that go nowhere.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                        \
  do {                                                                               \
    if (!(condition)) {                                                              \
      std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition);  \
      std::abort();                                                                  \
    }                                                                                \
  } while (false)

// A new folder for a target's files: in memory (/dev/shm) where there is one, so that flushes to
// disk cost nothing, else in /tmp.
#include <optional>
#include <string>
std::string FuzzFolder(const char* name);

// Puts bytes in the file at path in place of whatever was there; nullopt leaves no file.
void PlaceFile(const std::string& path, const std::optional<std::string>& bytes);

// Answers every message box with OK at once and counts them.
long QuietMessageBoxes();
void InstallQuietMessageBoxes();
