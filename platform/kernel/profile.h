#pragma once
// Private profile (INI) files with the behaviour of the 16-bit Windows service.
//
// Reading: sections and keys are found without regard to case; blanks around keys and values are
// trimmed; a line starting with ";" is a comment; the first of duplicate sections or keys counts;
// CRLF and a missing final newline are accepted. A missing file, section or key gives the default.
// The result is cut to size - 1 characters and always terminated.
//
// Writing creates the file, the section or the key when missing, replaces only that line's value,
// and keeps every other line, comment and line ending as it was. The new file is written beside
// the old one and renamed over it, so a crash leaves the old file or the new one, never half.

#include "platform/kernel/wintypes.h"

// Copies the value of key in section of file into out (size bytes, terminator included) and returns
// the number of characters copied. With key null, copies every key name of the section instead,
// each terminated, with one more terminator after the last (cut to fit, as Windows does).
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, int size,
                            LPCSTR file);

// Sets key in section of file to value. A null value removes the key; a null key removes the
// whole section. Returns TRUE, or FALSE when the file cannot be read or written.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
