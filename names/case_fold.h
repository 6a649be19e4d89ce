#pragma once
// Simple Unicode case folding of UTF-8 text, so that names compare without regard to case for
// every script: "café" and "CAFÉ" fold alike, and so do the Kelvin sign and "k", the long s and
// "s". Each letter (code point) folds to exactly one letter, by the common and simple mappings of
// Unicode's CaseFolding.txt (made into a table at build time from Debian's unicode-data); the
// full mappings, which turn one letter into several ("ß" into "ss"), and the Turkic ones, which
// depend on a language, are not used.
//
// Bytes that are not valid UTF-8 are never an error, since a Linux file name may hold any byte
// but "/" and NUL: each such byte is one letter of its own and folds to itself. Valid UTF-8 is
// the strict form (no overlong forms, no surrogates, nothing past U+10FFFF). A bad byte never
// merges with the letters around it, so folding keeps the number of letters, and folding twice
// gives what folding once gave.
//
// ASCII text takes a path of its own that calls nothing and looks nothing up.

#include <cstddef>
#include <string>
#include <string_view>

namespace names {

// One letter read from UTF-8 text: a valid code point with its length in bytes (1 to 4), or a
// byte that starts no valid sequence there (valid false, bytes 1, code_point the byte's value).
struct Letter {
  char32_t code_point;
  std::size_t bytes;
  bool valid;
};

// The letter that starts at text[at]. REQUIRES: at < text.size().
Letter ReadLetter(std::string_view text, std::size_t at);

// The simple case fold of one code point: itself when it has none.
char32_t FoldCodePoint(char32_t code_point);

// text with every letter folded; bad bytes copied as they are.
std::string FoldCase(std::string_view text);

// The key by which names compare and sort: Composed, FoldCase, and then the ASCII letters a to z
// as A to Z. For text that is upper-case ASCII already (every name in an old catalogue's records)
// the key is the text itself, so keys sort exactly as those records always have (byte by byte);
// two texts have equal keys exactly when their composed forms fold alike, so that a name spelt
// with "é" and the same name spelt "e" and a combining acute accent (as some systems write file
// names) are one name. Text composed already keeps the key it had before keys were composed.
std::string FoldKey(std::string_view text);

// text in Unicode's composed normal form (NFC), each run of valid UTF-8 on its own; bad bytes are
// copied as they are and join nothing. ASCII is its own composed form.
std::string Composed(std::string_view text);

// The number of letters (code points, each bad byte counted as one) in text.
std::size_t LetterCount(std::string_view text);

// The Unicode version of the fold table, e.g. "15.0.0": a key made under one version may differ
// from a key made under another for letters that the newer version added.
std::string_view CaseFoldingVersion();

}  // namespace names
