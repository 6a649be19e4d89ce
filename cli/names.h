#pragma once
// How tavrolin-cli turns its arguments into catalogue names, and how it prints the names it reads
// back. Which kind a name is comes from names::SplitFileName (names/catalogue_name.h): an 8.3 name
// is printed as its record's picid, exactly as it always was ("SUNSET" for sunset.gif), and every
// other name whole, in its own spelling ("Beach day 15.png"), so that no two names print alike.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "names/catalogue_name.h"
#include "store/full_catalogue.h"

// A file name as the catalogue takes it, with what is wrong with it.
struct FileName {
  std::string name;               // the name itself, as given: what the catalogue is handed
  std::string shown;              // NAME as printed: an 8.3 name's picid, any other name whole
  names::CatalogueName split;     // its kind, parts and key
  const char* problem = nullptr;  // null when it can be catalogued; else why not ("empty name")
};

// The catalogue name of a file name (one path component): nothing is cut, so that no name answers
// for another file's.
FileName NameOf(std::string_view text);

// NameOf the last component of a path (the text after its last "/"); "pics/" has an empty name.
FileName NameOfFile(std::string_view path);

// NAME of a catalogued entry: the picid of an 8.3 entry (as its record holds it), the whole name of
// a full one (in the spelling it was catalogued with).
std::string ShownName(const fullcat::Entry& entry);

// NAME of the other picture of a copy or a look-alike: how every verdict prints it, so that check,
// add and import print "IMG_0042" alike for the picture catalogued as IMG_0042.JPG (or beside it,
// as IMG_0042.CR2). entry is the catalogued entry that holds it, as the verdict came with it
// (fullcat::CheckAnswer::other_entry, AddAnswer::other_entry), so that nothing is looked up again;
// name itself when none came.
std::string CataloguedName(const std::optional<fullcat::Entry>& entry, std::string_view name);

// The key rule of the Search dialog (shell/keyrule.h): the first 8 characters (a single blank when
// there are none), upper case, cut at the first ".".
std::string SearchKey(std::string_view text);

// The name that a typed text asks about (info NAME, list FROM): the lookup of the Search dialog
// (shell/typedname.h), so that the window and the tool find the same entry for the same text. An
// 8.3 name, and an empty text, go by its key rule ("sunset.jpg" asks about SUNSET); a full name is
// taken whole, never cut to 8 characters: "ABCDEFGHIJ" is not ABCDEFGH, and "a.b.c" is not A.
std::string TypedName(std::string_view text);

// A field of a stored record or of a listing slot, up to its terminator but never past its width.
std::string_view StoredField(const char* field, std::size_t width);
