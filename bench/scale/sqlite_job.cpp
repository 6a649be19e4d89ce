// One job of the scale run done by SQLite, as a whole process of its own, the way a script that
// kept its catalogue in SQLite would run it: the same table and settings as the in-process
// yardstick (bench/store/sqlite_catalogue.h).
//
//   sqlite_job DB make NAMES      a new database of the names, one per line
//   sqlite_job DB check NAME      prints present or absent
//   sqlite_job DB add NAME        one record, committed
//   sqlite_job DB delete NAME     one record, committed
//   sqlite_job DB list KEY N      up to N names from KEY on

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/store/sqlite_catalogue.h"

namespace {

recform RecordOf(const std::string& name) {
  recform record{};
  std::memcpy(record.picid, name.data(), std::min(name.size(), sizeof record.picid - 1));
  std::memcpy(record.date, "01/01/01", sizeof record.date - 1);
  return record;
}

int Usage() {
  std::fputs("usage: sqlite_job DB make NAMES | check NAME | add NAME | delete NAME | list KEY N\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string job = argv[2], what = argv[3];
  SqliteCatalogue catalogue(argv[1]);
  if (job == "make") {
    catalogue.CreateTable();
    catalogue.Begin();
    std::ifstream names(what);
    for (std::string name; std::getline(names, name);) catalogue.Insert(RecordOf(name));
    catalogue.Commit();
  } else if (job == "check") {
    recform record{};
    std::puts(catalogue.Get(what, &record) ? "present" : "absent");
  } else if (job == "add") {
    catalogue.Insert(RecordOf(what));
  } else if (job == "delete") {
    catalogue.Delete(what);
  } else if (job == "list" && argc >= 5) {
    std::vector<tabform> slots(static_cast<std::size_t>(std::max(1, std::atoi(argv[4]))));
    const int got = catalogue.List(what, slots.data(), static_cast<int>(slots.size()));
    for (int i = 0; i < got; ++i) std::puts(reinterpret_cast<const char*>(&slots[i]));
  } else {
    return Usage();
  }
  return 0;
}
