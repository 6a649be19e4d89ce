/*
 * Fills a catalogue record in two independent halves: name and extension from a file name or a
 * pattern, then the date, p1 and p2 from StampRecord.
 */
#include "shell/fcprec.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/kernel/clock.h"
#include "platform/kernel/lstr.h"

bool FileNameToRecord(std::string_view name, recform& rec) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  // The base must leave room for the terminator: 8 characters pass, 9 fail, and ".profile" fails
  // because its base is empty.
  if (base.empty() || base.size() >= sizeof rec.picid) return false;
  lstrcpyn(rec.picid, base);
  lstrcpyn(rec.ext, dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
  return true;
}

void PatternToRecord(const defform& pattern, recform& rec) {
  lstrcpyn(rec.picid, pattern.name);
  // An empty ext has no dot to skip, and adding 1 would step past its terminator.
  lstrcpyn(rec.ext, pattern.ext[0] == '\0' ? "" : pattern.ext + 1);
}

std::string TypedFullName(std::string_view typed_file, std::string_view patternExt) {
  std::string name(typed_file);
  // A dot that starts the name does not split it (names/catalogue_name.h): ".profile" has none.
  const bool ownExtension = name.find('.', 1) != std::string::npos;
  const bool wildcard = patternExt.find_first_of("*?") != std::string_view::npos;
  if (!ownExtension && !wildcard && patternExt.size() > 1 && patternExt.front() == '.') name += patternExt;
  return name;
}

void StampRecord(recform& rec) {
  const std::time_t now = CurrentClock().Now();
  std::tm local{};
  localtime_r(&now, &local);
  // When strftime returns 0 the buffer's contents are unspecified, so the date is emptied.
  if (std::strftime(rec.date, sizeof rec.date, "%m/%d/%y", &local) == 0) rec.date[0] = '\0';
  rec.p1 = 0;
  rec.p2 = 0;
}
