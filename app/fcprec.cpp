/*
 * Fills a record's fields from a file name, a split pattern or the clock.
 */
#include "app/fcprec.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/kernel/clock.h"
#include "platform/kernel/lstr.h"

bool FileNameToRecord(std::string_view name, recform& rec) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  // A base too long for picid is refused, not cut, and rec stays untouched.
  if (base.empty() || base.size() >= sizeof rec.picid) return false;
  lstrcpyn(rec.picid, base);
  lstrcpyn(rec.ext, dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
  return true;
}

void PatternToRecord(const defform& pattern, recform& rec) {
  lstrcpyn(rec.picid, pattern.name);
  // Skips the dot; an empty ext has none to skip.
  lstrcpyn(rec.ext, pattern.ext[0] == '\0' ? "" : pattern.ext + 1);
}

void StampRecord(recform& rec) {
  const std::time_t now = CurrentClock().Now();
  std::tm local{};
  localtime_r(&now, &local);
  // On 0 the buffer's contents are undefined, so the date is emptied.
  if (std::strftime(rec.date, sizeof rec.date, "%m/%d/%y", &local) == 0) rec.date[0] = '\0';
  rec.p1 = 0;
  rec.p2 = 0;
}
