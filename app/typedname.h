#pragma once
// How the Search and Delete dialogs take the text of their name edit: by the key rule
// (app/keyrule.h), as they always have, or whole, as one full name. No Qt.
//
// A text is taken whole when it is a full name (names/catalogue_name.h) that the key rule would
// turn into another name: longer than 8 letters ("ABCDEFGHIJ" must never find "ABCDEFGH", nor
// delete it), or with several dots, blanks, letters outside ASCII or punctuation that an 8.3 name
// cannot hold ("a.b.c" is not "A"). Everything else goes by the key rule, step by step:
//  - an 8.3 file name, however long with its extension: "sunset.gif" is the key SUNSET;
//  - an empty text (a blank, or nothing for Delete), and a text that begins with "." and has at
//    most 8 letters, which gives the empty key;
//  - what is no file name at all (".", "..", a "/" in it) and has at most 8 letters.

#include <optional>
#include <string>
#include <string_view>

#include "app/keyrule.h"

struct TypedLookup {
  bool whole = false;  // a full name, looked up, listed and deleted as it stands
  std::string name;    // whole: the text itself; otherwise the key that the key rule made
};

// The lookup for the edit's text. Nothing for an empty text under EmptyText::Refuse.
std::optional<TypedLookup> LookupOfTypedText(std::string_view text, EmptyText empty);
