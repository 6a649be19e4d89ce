#pragma once
// How a file name becomes a catalogue name: either an "8.3 name", which the old 30-byte record
// holds exactly as it always has, or a "full name", kept whole with its own spelling.
//
// The rules, in the order they are applied to a name:
//  1. A name is what Linux allows as one path component: 1 to 255 bytes, no "/", no NUL, and not
//     "." or "..". Any other bytes are allowed, valid UTF-8 or not (see names/case_fold.h).
//  2. The name is classified by its key (FoldKey, names/case_fold.h), not by its spelling, so that
//     two names that differ only in case are always of one kind and so always one entry; this
//     matters for the Kelvin sign and the long s, which fold to the ASCII "k" and "s": a name
//     spelled with them is the 8.3 name that its ASCII spelling is.
//  3. It is an 8.3 name when its key is 1 to 8 characters from the set below, then either nothing
//     or one "." and any number of characters from the set (so at most one "." in all). The set is
//     A to Z, 0 to 9 and ! # $ % & ' ( ) - @ ^ _ ` { } ~ (the key holds no a to z); no blank.
//     Its record is filled as the Add Files dialog always filled it from the upper-cased name:
//     picid is the text before the ".", ext the first 3 characters after it ("PHOTO.JPEG" is
//     PHOTO and JPE, "PHOTO." is PHOTO with no extension). For an ASCII name the record is
//     exactly FileNameToRecord of the name after UpperCase.
//  4. Every other name is a full name: longer, with blanks or other punctuation, more than one
//     ".", or letters outside ASCII. Its base name runs to its LAST ".", and its extension, kept
//     whole, is what follows that dot: "a.b.c.jpeg" is "a.b.c" and "jpeg", and so never meets
//     "a.jpg"; "Beach day 15.png" is "Beach day 15" and "png". A "." that starts the name does not
//     split it (".profile" is all base, no extension). Both keep the name's own spelling.
//     Splitting at the last "." rather than the first, as the 8.3 rule does, is what keeps every
//     full name whole: the split is only for showing the parts, and the key keeps them all.
//  5. The key of a name is what the catalogue compares and sorts by. For an 8.3 name it is picid,
//     and when ext is not empty, a NUL byte and ext; for a full name it is FoldKey of the base
//     name, and when the name has an extension dot, a NUL byte and FoldKey of the extension.
//     The NUL sorts below every byte a name can hold, so keys sort first by base name and then by
//     extension, and the keys of 8.3 names sort exactly as their picid fields always have (byte
//     by byte, "AB" before "AB!" before "AB_"). The key of an 8.3 name is always ASCII of the set
//     above with no "." and never longer than 8 before its NUL; a full name's key never has that
//     form (it would have been an 8.3 name by rule 3), so the keys of the two kinds never meet.
//     Two full names have one key exactly when they fold alike ("café.jpg" and "CAFÉ.JPG").

#include <cstddef>
#include <string>
#include <string_view>

namespace names {

enum class NameKind {
  EightThree,  // fits the old record: see rule 3
  Full,        // kept whole: see rule 4
};

enum class NameProblem {
  None,
  Empty,     // no bytes
  TooLong,   // over 255 bytes
  BadByte,   // holds "/" or NUL
  DotEntry,  // "." or "..", which name folders, never a file
};

struct CatalogueName {
  NameProblem problem = NameProblem::None;  // when not None, the rest is empty
  NameKind kind = NameKind::Full;
  // 8.3 names: the record's picid and ext as stored (upper case, ext at most 3 characters).
  // Full names: the base name and the extension without its dot, spelt as in the file name.
  std::string base;
  std::string extension;
  bool has_dot = false;  // the name has an extension dot (full names: even with nothing after it)
  std::string key;       // see rule 5
};

// The largest name in bytes that a Linux file system takes (NAME_MAX).
inline constexpr std::size_t kMaxNameBytes = 255;

// The catalogue name of a file name (one path component, not a path).
CatalogueName SplitFileName(std::string_view name);

// Whether c may stand in an 8.3 name's key (rule 3): A to Z, 0 to 9 and the punctuation of 8.3
// names. Lower-case letters are not in the set, since a key never holds them.
bool IsEightThreeKeyChar(char c);

}  // namespace names
