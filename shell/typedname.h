#pragma once
// How a typed name becomes the name that the catalogue is asked about: the text of the Search and
// Delete dialogs' name edit, and the NAME of tavrolin-cli's info and list. One rule for both, so
// that a name the one finds the other finds too. No Qt.
//
// A text goes by the key rule (shell/keyrule.h), as the dialogs always took it, when it is
//  - an 8.3 file name (names/catalogue_name.h), however long with its extension: "sunset.gif" is
//    the key SUNSET, the picid of its record (for a name spelt with the Kelvin sign or the long s,
//    the ASCII picid that it folds to);
//  - empty (a single blank, or nothing at all for Delete);
//  - no file name at all (".", "..", a "/" in it) of at most 8 letters: ".." is the empty key and
//    "x/y" the key X/Y, which no entry holds.
// Every other text is taken whole, as one full name, never cut:
//  - every full name, whatever its length: longer than 8 letters ("ABCDEFGHIJ" never finds
//    ABCDEFGH), with several dots, blanks or letters outside ASCII ("a.b.c" is not A), and one that
//    starts with "." (".a.jpg", ".profile"), which is catalogued by that whole name;
//  - a text past the eighth letter that is no file name, which the key rule would cut into
//    another name.

#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/wintypes.h"
#include "shell/keyrule.h"
#include "store/full_catalogue.h"

struct TypedLookup {
  bool whole = false;  // a full name, looked up, listed and deleted as it stands
  std::string name;    // whole: the text itself; otherwise the key that the key rule made
};

// The lookup for a typed text, read up to its first zero byte. Nothing for an empty text under
// EmptyText::Refuse.
std::optional<TypedLookup> LookupOfTypedText(std::string_view text, EmptyText empty);

// LookupOfTypedText as the catalogue in use takes it, the lookup of the dialogs' name edit and of
// tavrolin-cli's NAME and FROM: in a catalogue that holds no full name, a text that starts with
// "." goes by the key rule, as the dialogs always took it (the empty key: the list from the first
// name, and "not found"), since no entry there can be found by it whole; where full names are
// catalogued it is taken whole, so that ".a.jpg" finds its entry and lists from where it stands.
std::optional<TypedLookup> LookupInCatalogue(std::string_view text, EmptyText empty);

// How the catalogue is asked about a lookup: a full name by its key, a key as the key rule made it.
fullcat::Asked AskedOf(const TypedLookup& lookup);

// What the catalogue holds for a typed text (Search's "was found", tavrolin-cli info): the store's
// one lookup of a name, by which a full name typed without its extension finds it too.
fullcat::Found FindLookup(const TypedLookup& lookup);
// The same for the window: shows the failures it met (ShowStatus), owned by hwnd.
fullcat::Found FindLookup(HWND hwnd, const TypedLookup& lookup);
