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
//
// Only a regular file of at most kProfileSizeLimit bytes (or a symbolic link to one) is read as an
// INI file. A FIFO, a device or a folder in its place is never opened, so nothing can block the
// reader or feed it without end. Such a thing, a file too large and a file that cannot be read
// are read as a missing file, are never written, and the problem handler hears why. A write
// neither goes through a symbolic link nor replaces one: the link stays and the write fails.

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/kernel/wintypes.h"

// Far above any real INI file, and small enough that reading one costs nothing worth mentioning.
inline constexpr std::size_t kProfileSizeLimit = std::size_t{1} << 20;

// Hears of every INI file that exists but is ignored or left unwritten: its host path and a
// short reason ("not a regular file", "larger than 1 MiB", "a symbolic link", or the system's
// reason such as "Permission denied"). Called once for each read or write that meets one, so a
// caller that reads many keys hears of the same file many times.
using ProfileProblemHandler = std::function<void(std::string_view hostPath, std::string_view reason)>;

// Installs the handler; an empty function (the default) ignores problems silently, as the window
// program does: it has no place to say so and goes on with the defaults.
void SetProfileProblemHandler(ProfileProblemHandler handler);

// Copies the value of key in section of file into out (size bytes, terminator included) and returns
// the number of characters copied. With key null, copies every key name of the section instead,
// each terminated, with one more terminator after the last (cut to fit, as Windows does).
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, int size,
                            LPCSTR file);

// As GetPrivateProfileString for one key, but a value that is empty (or only blanks) counts as
// none: the default is copied. For settings, such as a folder, that cannot be empty.
int GetPrivateProfileSetting(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, int size, LPCSTR file);

// Sets key in section of file to value. A null value removes the key; a null key removes the
// whole section. Returns TRUE, or FALSE when the file cannot be read or written.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
