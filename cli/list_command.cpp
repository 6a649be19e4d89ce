#include <algorithm>
#include <climits>
#include <vector>

#include "cli/commands.h"
#include "cli/entry_record.h"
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
  // The store lists from a name, not from a position: each page after the first goes on after the
  // last entry printed (fullcat::ListAfter), past as many entries of its name as were printed in
  // a row (a catalogue full of "BADREC" holds many).
  std::optional<fullcat::Entry> last;
  int copies = 0;
  auto sameName = [](const fullcat::Entry& a, const fullcat::Entry& b) {
    return a.full == b.full && (a.full ? a.name == b.name : a.base == b.base);
  };
  // Output that cannot be written ends the listing; the tool says why.
  while (remaining > 0 && !io.report.failed()) {
    const int wanted = static_cast<int>(std::min<long long>(pageSize, remaining));
    const fullcat::Answer<std::vector<fullcat::Entry>> listed =
        last ? fullcat::ListAfter(*last, copies, wanted, detail) : fullcat::List(start.name, start.how, wanted, detail);
    store.Tell(listed.status);
    const std::vector<fullcat::Entry>& page = listed.result;
    for (const fullcat::Entry& entry : page) {
      if (!WriteListed(entry, withRecord, io)) failed = true;
      --remaining;
    }
    if (static_cast<int>(page.size()) < wanted) break;  // the catalogue ended inside this page

    int run = 0;
    while (run < static_cast<int>(page.size()) && sameName(page[page.size() - 1 - run], page.back())) ++run;
    copies = run == static_cast<int>(page.size()) && last && sameName(*last, page.back()) ? copies + run : run;
    last = page.back();
  }
  return failed || store.any() ? ExitCode::Failure : ExitCode::Ok;
}
