#pragma once
// Typed names and what they find, one table for both front ends: the Search dialog's name edit and
// tavrolin-cli's info NAME ask the catalogue the same thing for the same text, and its match list
// and list FROM start at the same entry.

#include <vector>

namespace typed_names {

// The catalogue that the table is about: two 8.3 names (each with the extension GIF) and full
// names, each catalogued under its own spelling.
inline const std::vector<const char*> kEightThree = {"ABCDEFGH", "SUNSET"};
inline const std::vector<const char*> kFull = {
    ".a.jpg", ".profile", "ABCDEFGHIJ", "a.b.c", "IMG_20231224_123456.jpg", "IMG_20231224_123456.png"};

struct Case {
  const char* text;
  bool whole;          // taken whole as a full name, rather than by the key rule
  const char* name;    // what the catalogue is asked about
  const char* found;   // the entry found, as listed; nullptr when none is
  const char* listed;  // the first entry listed from the text; nullptr when none sorts after it
};

inline const Case kCases[] = {
    {"sunset.gif", false, "SUNSET", "SUNSET", "SUNSET"},           // an 8.3 file name: the key rule
    {"abcdefgh.jpeg", false, "ABCDEFGH", "ABCDEFGH", "ABCDEFGH"},  // cut at the dot, as ever
    {"sun", false, "SUN", nullptr, "SUNSET"},
    {"", false, " ", nullptr, ".a.jpg"},   // a single blank
    {"..", false, "", nullptr, ".a.jpg"},  // no file name: the empty key
    {"x/y", false, "X/Y", nullptr, nullptr},
    {"abcdefghij", true, "abcdefghij", "ABCDEFGHIJ", "ABCDEFGHIJ"},  // never cut to ABCDEFGH
    {"abc/defghijk", true, "abc/defghijk", nullptr, "ABCDEFGH"},     // cut, it would be another name
    {"a.b.c", true, "a.b.c", "a.b.c", "a.b.c"},                      // several dots: not A
    {".a.jpg", true, ".a.jpg", ".a.jpg", ".a.jpg"},                  // a dot first: still a full name
    {".PROFILE", true, ".PROFILE", ".profile", ".profile"},
    {".gif", true, ".gif", nullptr, ".profile"},
    {"img_20231224_123456.PNG", true, "img_20231224_123456.PNG", "IMG_20231224_123456.png", "IMG_20231224_123456.png"},
    // Without its extension: the first of that name in catalogue order.
    {"img_20231224_123456", true, "img_20231224_123456", "IMG_20231224_123456.jpg", "IMG_20231224_123456.jpg"},
    {"img_20231224_123456.", true, "img_20231224_123456.", nullptr,
     "IMG_20231224_123456.jpg"},  // an empty extension is one
};

}  // namespace typed_names
