#pragma once
// The key rule of the Search and Delete dialogs: how the text of their name edit becomes the name
// that the store is asked about. Plain text work without the window layer, so that the command-line
// tool can share it and a fuzzer can drive it.

#include <string_view>

// The buffer that the dialogs read their edit into: 8 characters and a terminator. Only the first
// 8 characters of a longer text take part in the key.
inline constexpr int kKeyTextBuffer = 9;

// What the rule does with an empty text: the Search dialog looks for a single blank, the Delete
// dialog does nothing at all.
enum class EmptyText { Blank, Refuse };

// Makes the key from text (read up to its first zero byte): takes its first 8 characters, puts a
// single blank in place of an empty text (EmptyText::Blank), turns a to z into A to Z (no other
// byte changes), and cuts at the first ".", so that "SUNSET.GIF" gives "SUNSET" (the cut comes after
// the 8 characters were taken) and ".GIF" the empty key. Writes the key, terminated, into picid,
// which is as large as recform::picid. Returns false, with picid untouched, for an empty text under
// EmptyText::Refuse; true otherwise.
bool KeyRule(std::string_view text, EmptyText empty, char (&picid)[9]);
