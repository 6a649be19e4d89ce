/*
 * Accepts only real days written MM/DD/YY and rewrites them as YYYY-MM-DD, giving nothing for a
 * text the check refuses.
 */
#include "cli/dates.h"

bool IsCatalogueDate(std::string_view text) {
  if (text.size() != 8 || text[2] != '/' || text[5] != '/') return false;
  for (int at : {0, 1, 3, 4, 6, 7}) {
    if (text[at] < '0' || text[at] > '9') return false;
  }
  auto number = [&](int at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  int month = number(0), day = number(3), year = number(6);
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  // Year 00 counts as a leap year, as 2000 was: 02/29/00 passes, 02/29/23 does not.
  return !(month == 2 && day == 29 && year % 4 != 0);
}

std::optional<std::string> IsoDate(std::string_view text) {
  if (!IsCatalogueDate(text)) return std::nullopt;
  // Years 69 to 99 become 19YY, 00 to 68 become 20YY: 12/31/68 gives 2068-12-31.
  const bool earlier = text.substr(6, 2) >= "69";
  std::string iso = earlier ? "19" : "20";
  iso.append(text.substr(6, 2)).append("-").append(text.substr(0, 2)).append("-").append(text.substr(3, 2));
  return iso;
}
