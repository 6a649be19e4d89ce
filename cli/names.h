#pragma once
// How tavrolin-cli turns its arguments into catalogue names, and how it prints what it read back.

#include <cstddef>
#include <string>
#include <string_view>

#include "store/FCP.h"

// A name to catalogue or to look up, with what is wrong with it.
struct CatalogueName {
  std::string shown;              // as printed: upper case, the text before its first ".", never cut
  recform record{};               // picid and ext as the Add Files dialog fills them, when it fits
  const char* problem = nullptr;  // null when the name fits a record; else why it cannot be one
};

// A name made as the Add Files dialog makes one from a row of its file list: upper case, the name
// up to the first ".", at most three characters of extension. A name of more than 8 characters
// is never cut, since a cut would make it a false duplicate of another file; it and an empty name
// get a problem instead.
CatalogueName NameOf(std::string_view text);

// NameOf the last component of a path (the text after its last "/").
CatalogueName NameOfFile(std::string_view path);

// The key rule of the Search dialog (app/keyrule.h): the first 8 characters (a single blank when
// there are none), upper case, cut at the first ".".
std::string SearchKey(std::string_view text);

// A field of a stored record or of a listing slot, up to its terminator but never past its width.
std::string_view StoredField(const char* field, std::size_t width);
