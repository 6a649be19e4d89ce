#include <algorithm>
#include <climits>
#include <vector>

#include "app/TAVROLIN.h"
#include "app/typedname.h"
#include "cli/commands.h"
#include "cli/entry_record.h"
#include "cli/names.h"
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

// The start of the page after an entry: an 8.3 entry goes on from its picid as the table has it,
// a full one from its whole name.
Start StartOfEntry(const fullcat::Entry& entry) {
  return entry.full ? Start{entry.name, fullcat::Asked::Name} : Start{entry.base, fullcat::Asked::Key};
}

}  // namespace

ExitCode ListNames(const std::optional<std::string>& from, std::optional<long long> count, bool withRecord,
                   Output& io, int pageSize) {
  Start start = from ? StartOfTyped(*from) : Start{};
  long long remaining = count.value_or(LLONG_MAX);
  bool failed = false;
  const long shownBefore = io.log.shown();
  const fullcat::OneState oneState(hwnd);  // every page from the same catalogue
  const fullcat::ListDetail detail = withRecord ? fullcat::ListDetail::Records : fullcat::ListDetail::Names;
  if (pageSize < 1) pageSize = 1;
  // Each page after the first starts again at the first entry named like the last one printed,
  // because the store lists from a name and not from a position. skip is how many entries of that
  // name have been printed already. When they fill whole pages (a catalogue full of "BADREC"),
  // the page doubles past them, so that even then every entry is copied only a few times.
  int skip = 0;
  // Output that cannot be written ends the listing; the tool says why.
  while (remaining > 0 && !io.report.failed()) {
    long long fresh = std::min<long long>(std::max(pageSize, skip), remaining);
    const int wanted = static_cast<int>(std::min<long long>(skip + fresh, INT_MAX));
    const std::vector<fullcat::Entry> page = fullcat::List(hwnd, start.name, start.how, wanted, detail);
    const int got = static_cast<int>(page.size());
    for (int i = skip; i < got && remaining > 0; ++i, --remaining) {
      if (!WriteListed(page[i], withRecord, io)) failed = true;
    }
    if (got < wanted) break;  // the catalogue ended inside this page

    auto sameName = [&](const fullcat::Entry& entry) {
      return entry.full == page.back().full && entry.name == page.back().name && entry.base == page.back().base;
    };
    int run = 0;
    while (run < got && sameName(page[got - 1 - run])) ++run;
    start = StartOfEntry(page.back());
    skip = run;
  }
  return failed || io.log.shown() != shownBefore ? ExitCode::Failure : ExitCode::Ok;
}
