#pragma once
// The catalogue record the Add Files dialog hands to the store, filled from a file name or from the
// typed plain name. No Qt.

#include <string>
#include <string_view>

#include "shell/TAVROLIN.h"
#include "store/FCP.h"

// Fills rec.picid with name up to its first "." (all of it without one) and rec.ext with at most
// the 3 characters after that dot (empty without one): "A.B.C" gives A and B.C, "PHOTO.JPEG"
// gives PHOTO and JPE. name is taken as it is (callers upper-case it).
// Returns false, with rec unchanged, when that base name is empty or longer than the 8 characters
// a catalogue name holds: cutting it would make it another file's name, a false duplicate.
bool FileNameToRecord(std::string_view name, recform& rec);

// Fills rec.picid with pattern.name and rec.ext with pattern.ext without its first character (the dot):
// the pattern ".JPG" gives JPG, the pattern ".*" gives *.
void PatternToRecord(const defform& pattern, recform& rec);

// The full name that the typed plain name typed_file is catalogued as, spelt as it was typed: with
// its own extension when it has an extension dot, else with the extension of the pattern in force
// (patternExt, dot included, as it was typed), as PatternToRecord gives an 8.3 name the pattern's
// extension: "abcdefghij" with "*.gif" is "abcdefghij.gif". A pattern's extension that holds a
// wildcard ("*.*", "*.jp?"), or is a dot alone, adds nothing: no file has that extension.
std::string TypedFullName(std::string_view typed_file, std::string_view patternExt);

// Stamps rec with today's local date as "%m/%d/%y" and zeroes p1 and p2.
void StampRecord(recform& rec);
