#include <algorithm>
#include <climits>
#include <vector>

#include "app/TAVROLIN.h"
#include "cli/commands.h"
#include "cli/entry_record.h"
#include "cli/names.h"
#include "names/case_fold.h"
#include "names/catalogue_name.h"
#include "store/catalogue.h"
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

// One page of a listing from start: at most count entries, and the name from which the next page
// starts again at the last of them.
struct Page {
  std::vector<fullcat::Entry> entries;
  std::vector<std::string> names;  // the name of each entry, as the listing starts from it
  bool failed = false;             // the store could not list them (and has said why)
};

// A catalogue of 8.3 names only is listed from its table, slot by slot, as it always was: a name
// that the table holds more than once (several damaged records, all BADREC) is listed once for
// each, which the whole catalogue's listing does not do.
Page EightThreePage(const std::string& start, int count, bool withRecord) {
  Page page;
  std::vector<tabform> slots(static_cast<std::size_t>(count));
  const StoreAnswer<int> listed = ProgramCatalogue().List(start.c_str(), slots.data(), count);
  ShowStatus(hwnd, listed.status);
  page.failed = listed.status.failed();
  const int got = listed.result;
  for (int i = 0; i < got; ++i) {
    std::string picid(StoredField(slots[i].picid, sizeof slots[i].picid));
    fullcat::Entry entry;
    if (withRecord) {
      if (std::optional<fullcat::Entry> found = fullcat::Find(hwnd, picid)) entry = std::move(*found);
    }
    entry.base = picid;  // the table's name, BADREC included
    page.entries.push_back(std::move(entry));
    page.names.push_back(std::move(picid));
  }
  return page;
}

// Both kinds in catalogue order. An 8.3 entry goes on from its picid, a full one from its whole name.
Page WholePage(const std::string& start, int count) {
  Page page;
  page.entries = fullcat::ListFrom(hwnd, start, count);
  for (const fullcat::Entry& entry : page.entries) page.names.push_back(entry.full ? entry.name : ShownName(entry));
  return page;
}

}  // namespace

ExitCode ListNames(const std::optional<std::string>& from, std::optional<long long> count, bool withRecord,
                   Output& io, int pageSize) {
  std::string start = from ? TypedName(*from) : std::string();
  long long remaining = count.value_or(LLONG_MAX);
  bool failed = false;
  const ReportedFailures storeFailures;
  const fullcat::OneState oneState(hwnd);  // every page from the same catalogue
  const bool eightThreeOnly = !fullcat::HasFullNames();
  if (eightThreeOnly && !start.empty()) {
    // The table sorts by key, so a full name to start from is folded as the whole listing folds it.
    names::CatalogueName split = names::SplitFileName(start);
    start = split.problem == names::NameProblem::None ? split.key : names::FoldKey(start);
    start = start.substr(0, start.find('\0'));
  }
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
    Page page = eightThreeOnly ? EightThreePage(start, wanted, withRecord) : WholePage(start, wanted);
    if (page.failed) failed = true;
    const int got = static_cast<int>(page.entries.size());
    for (int i = skip; i < got && remaining > 0; ++i, --remaining) {
      if (!WriteListed(page.entries[i], withRecord, io)) failed = true;
    }
    if (got < wanted) break;  // the catalogue ended inside this page

    int run = 0;
    while (run < got && page.names[got - 1 - run] == page.names[got - 1]) ++run;
    start = page.names[got - 1];
    skip = run;
  }
  return failed || storeFailures.any() ? ExitCode::Failure : ExitCode::Ok;
}
