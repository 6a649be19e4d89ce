// One job of the scale run done by SQLite, as a whole process of its own, the way a script that
// kept its catalogue in SQLite would run it: the same table and settings as the in-process
// yardstick (bench/store/sqlite_catalogue.h).
//
//   sqlite_job DB make NAMES      a new database of the names, one per line
//   sqlite_job DB check NAME      prints present or absent
//   sqlite_job DB checkmany NAMES the same for each name of NAMES (one a line), in one read
//                                 transaction, as a script checking a batch would
//   sqlite_job DB add NAME        one record, committed
//   sqlite_job DB delete NAME     one record, committed
//   sqlite_job DB list KEY N      up to N names from KEY on
//   sqlite_job DB full NAMES      the names as full names in one transaction, into DB, a copy of a
//                                 catalogue's compfile.db: the rows that add would write there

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
  std::fputs("usage: sqlite_job DB make NAMES | check NAME | checkmany NAMES | add NAME | delete NAME | list KEY N | full NAMES\n",
             stderr);
  return 2;
}

// The key of an ASCII name as the catalogue folds it: lower case, a NUL byte for the last dot.
std::string KeyOf(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name[dot] = '\0';
  return name;
}

// One transaction of prepared inserts, in the order given, on disk when it ends (the same
// journal and flushes as the companion store's commits).
int InsertFullNames(const char* path, const char* list) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
  sqlite3_exec(db, "PRAGMA journal_mode = PERSIST; PRAGMA synchronous = FULL; BEGIN IMMEDIATE", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO entries(kind, key, name, ext, date) VALUES(1, ?1, ?2, x'', ?3)", -1,
                     &insert, nullptr);
  std::ifstream names(list);
  for (std::string name; std::getline(names, name);) {
    const std::string key = KeyOf(name);
    sqlite3_bind_blob(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_blob(insert, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_blob(insert, 3, "01/01/01", 8, SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) return 1;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return rc == SQLITE_OK ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string job = argv[2], what = argv[3];
  if (job == "full") return InsertFullNames(argv[1], argv[3]);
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
  } else if (job == "checkmany") {
    recform record{};
    std::ifstream names(what);
    catalogue.Begin();
    for (std::string name; std::getline(names, name);) {
      std::printf("%s %s\n", catalogue.Get(name, &record) ? "present" : "absent", name.c_str());
    }
    catalogue.Commit();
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
