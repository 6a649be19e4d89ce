#pragma once
// The message catalogue: numbered texts, each beginning with its six-character code.

#include <span>

struct StringResource {
  unsigned id;
  const char* text;
};

// Every text of the catalogue, in ascending order of id.
std::span<const StringResource> StringTable();
