#pragma once
// The pages of the catalogue's listing (fullcat::List, then fullcat::ListAfter) for a command that
// goes through it page by page: list and export. The store lists from a name, not from a
// position, so each page after the first goes on after the last entry of the page before, past as
// many entries of its name as were listed in a row (a catalogue full of "BADREC" holds many):
// names equal across a page's end are neither lost nor repeated.

#include <optional>
#include <string>
#include <vector>

#include "store/full_catalogue.h"

class ListingPages {
 public:
  // From the first entry that sorts at or after start (read as how says).
  ListingPages(std::string start, fullcat::Asked how, fullcat::ListDetail detail);

  // The next page: at most count entries, fewer when the catalogue ends inside it.
  fullcat::Answer<std::vector<fullcat::Entry>> Next(int count);

 private:
  std::string start_;
  fullcat::Asked how_;
  fullcat::ListDetail detail_;
  std::optional<fullcat::Entry> last_;  // the last entry listed
  int copies_ = 0;                      // how many entries of its name were listed in a row, up to it
};

// Whether two listed entries are entries of one name: the table lists a picid once for each
// record that it holds under it.
bool SameListedName(const fullcat::Entry& a, const fullcat::Entry& b);
