#include <algorithm>
#include <climits>
#include <vector>

#include "app/TAVROLIN.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "platform/kernel/lstr.h"
#include "store/FCP.h"

namespace {

// Writes one listed name, with its stored record when asked. Returns false when the record could
// not be read (the store has shown why).
bool WriteEntry(std::string_view name, bool withRecord, Output& io) {
  if (!withRecord) {
    io.report.Write({Field::Text("name", name)});
    return true;
  }
  recform record{};
  lstrcpyn(record.picid, std::string(name).c_str());
  if (Fcpget(hwnd, &record) != 0) return false;
  io.report.Write({Field::Text("name", name), Field::Text("ext", StoredField(record.ext, sizeof record.ext)),
                   Field::Text("date", StoredField(record.date, sizeof record.date))});
  return true;
}

}  // namespace

ExitCode ListNames(const std::optional<std::string>& from, std::optional<long long> count, bool withRecord,
                   Output& io, int pageSize) {
  std::string key = from ? SearchKey(*from) : std::string();
  long long remaining = count.value_or(LLONG_MAX);
  bool failed = false;
  std::vector<tabform> page;
  // Each page after the first starts again at the first entry named like the last one printed,
  // because the store lists from a name and not from a position. skip is how many entries of that
  // name have been printed already. When they fill whole pages (a catalogue full of "BADREC"),
  // the page doubles past them, so that even then every entry is copied only a few times.
  int skip = 0;
  while (remaining > 0) {
    long long fresh = std::min<long long>(std::max(pageSize, skip), remaining);
    long long wanted = std::min<long long>(skip + fresh, INT_MAX);
    if (page.size() < static_cast<std::size_t>(wanted)) page.resize(static_cast<std::size_t>(wanted));
    int got = Fcplist(hwnd, key.c_str(), page.data(), static_cast<int>(wanted));
    for (int i = skip; i < got && remaining > 0; ++i, --remaining) {
      if (!WriteEntry(StoredField(page[i].picid, sizeof page[i].picid), withRecord, io)) failed = true;
      io.progress.Seen();
      io.progress.Done();
    }
    if (got < wanted) break;  // the table ended inside this page

    std::string_view last = StoredField(page[got - 1].picid, sizeof page[got - 1].picid);
    int run = 0;
    while (run < got && StoredField(page[got - 1 - run].picid, sizeof page[0].picid) == last) ++run;
    key = std::string(last);
    skip = run;
  }
  return failed ? ExitCode::Failure : ExitCode::Ok;
}
