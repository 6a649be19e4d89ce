/*
 * Pages through the catalogue by carrying the last entry returned, and the length of the run of
 * equal names it ends, from one call to the next.
 */
#include "cli/listing_pages.h"

#include <utility>

ListingPages::ListingPages(std::string start, fullcat::Asked how, fullcat::ListDetail detail)
    : start_(std::move(start)), how_(how), detail_(detail) {}

fullcat::Answer<std::vector<fullcat::Entry>> ListingPages::Next(int count) {
  fullcat::Answer<std::vector<fullcat::Entry>> listed =
      last_ ? fullcat::ListAfter(*last_, copies_, count, detail_) : fullcat::List(start_, how_, count, detail_);
  const std::vector<fullcat::Entry>& page = listed.result;
  // An empty page leaves last_ and copies_ alone, so another call asks from the same place.
  if (page.empty()) return listed;
  // Pages A B B, then B B B, then B C C leave copies_ at 2, 5 and 2.
  int run = 0;
  while (run < static_cast<int>(page.size()) && SameListedName(page[page.size() - 1 - run], page.back())) ++run;
  // A page of nothing but that name goes on with the run of the page before.
  copies_ = run == static_cast<int>(page.size()) && last_ && SameListedName(*last_, page.back()) ? copies_ + run : run;
  last_ = page.back();
  return listed;
}

// An entry with full set never matches one without it, even if their texts agree.
bool SameListedName(const fullcat::Entry& a, const fullcat::Entry& b) {
  return a.full == b.full && (a.full ? a.name == b.name : a.base == b.base);
}
