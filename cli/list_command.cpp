#include <algorithm>
#include <climits>
#include <vector>

#include "cli/commands.h"
#include "cli/entry_record.h"
#include "cli/listing_pages.h"
#include "cli/names.h"
#include "cli/store_failures.h"
#include "shell/TAVROLIN.h"
#include "shell/typedname.h"
#include "store/full_catalogue.h"

namespace {

// Writes one listed entry; false when its record could not be read (the store has shown why).
bool WriteListed(const fullcat::Entry& entry, bool withRecord, Output& io) {
  io.progress.Seen();
  io.progress.Done();
  if (withRecord) return WriteEntryRecord(entry, io);
  io.report.Write({Field::Text("name", ShownName(entry))});
  return true;
}

// Where a page starts: a name as typed (the Search dialog's rule), or the last entry of the page
// before.
struct Start {
  std::string name;
  fullcat::Asked how = fullcat::Asked::Key;
};

Start StartOfTyped(const std::string& text) {
  // With EmptyText::Blank there is always a lookup.
  const TypedLookup lookup = LookupInCatalogue(text, EmptyText::Blank).value_or(TypedLookup{});
  return {lookup.name, AskedOf(lookup)};
}

}  // namespace

ExitCode ListNames(const std::optional<std::string>& from, std::optional<long long> count, bool withRecord,
                   Output& io, int pageSize) {
  const Start start = from ? StartOfTyped(*from) : Start{};
  long long remaining = count.value_or(LLONG_MAX);
  bool failed = false;
  StoreFailures store;
  const fullcat::OneState oneState;  // every page from the same catalogue
  const fullcat::ListDetail detail = withRecord ? fullcat::ListDetail::Records : fullcat::ListDetail::Names;
  if (pageSize < 1) pageSize = 1;
  ListingPages pages(start.name, start.how, detail);
  // Output that cannot be written ends the listing; the tool says why.
  while (remaining > 0 && !io.report.failed()) {
    const int wanted = static_cast<int>(std::min<long long>(pageSize, remaining));
    const fullcat::Answer<std::vector<fullcat::Entry>> listed = pages.Next(wanted);
    store.Tell(listed.status);
    const std::vector<fullcat::Entry>& page = listed.result;
    for (const fullcat::Entry& entry : page) {
      if (!WriteListed(entry, withRecord, io)) failed = true;
      --remaining;
    }
    if (static_cast<int>(page.size()) < wanted) break;  // the catalogue ended inside this page
  }
  return failed || store.any() ? ExitCode::Failure : ExitCode::Ok;
}
