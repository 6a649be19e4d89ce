#pragma once
// The dates of catalogue records: "%m/%d/%y", two-digit month, day and year with slashes.

#include <optional>
#include <string>
#include <string_view>

// Whether text is a day in that form: eight characters, a month 01 to 12 and a day that the month
// has. 29 February is taken in every year divisible by four, 00 included, since the century is
// not written.
bool IsCatalogueDate(std::string_view text);

// The day of a catalogue date as ISO 8601 "YYYY-MM-DD", or nothing when text is no such day (a
// damaged record). The century is the one POSIX gives %y: 69 to 99 are 1969 to 1999, 00 to 68 are
// 2000 to 2068.
std::optional<std::string> IsoDate(std::string_view text);
