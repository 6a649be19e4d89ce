#pragma once
// How names and paths are written into tavrolin-cli's output, so that a script reads back exactly
// the bytes of every name, whatever a file system let into it.

#include <cstddef>
#include <string>
#include <string_view>

// text as one field of a tab-separated line: a backslash becomes "\\", a tab "\t", a newline "\n",
// a carriage return "\r", and every other byte below 32 and byte 127 "\xHH" (two lower-case hex
// digits). Every other byte, UTF-8 included, is kept. The result holds no tab and no line break, and
// printf '%b' (or any C-style unescaping) gives the text back byte for byte.
std::string Escaped(std::string_view text);
// The same, appended to out.
void AppendEscaped(std::string& out, std::string_view text);

// Appends text to out as a JSON string, quotes included. Valid UTF-8 is kept; '"', '\' and the
// control bytes are escaped as JSON escapes them. A byte that is not part of valid UTF-8 is written
// as the lone surrogate "\udcHH" (byte 0xHH), the way Python's "surrogateescape" reads it back, so
// that no name is lost or merged with another even when it is not UTF-8.
void AppendJsonString(std::string& out, std::string_view text);

// The length of the valid UTF-8 sequence of two or more bytes at text[at], or 0 when there is none
// there: no overlong forms, no surrogates, nothing above U+10FFFF. What AppendJsonString keeps, and
// what a reader of its strings takes as it is.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at);
