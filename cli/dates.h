#pragma once
// The dates of catalogue records: "%m/%d/%y", two-digit month, day and year with slashes.

#include <string_view>

// Whether text is a day in that form: eight characters, a month 01 to 12 and a day that the month
// has. 29 February is taken in every year divisible by four, 00 included, since the century is
// not written.
bool IsCatalogueDate(std::string_view text);
