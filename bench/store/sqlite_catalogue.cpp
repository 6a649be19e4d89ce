/*
 * Stores and fetches fixed-width records in one SQLite table keyed by name. Each operation
 * prepares its statement on first use, then binds, steps and resets it, so later calls skip the
 * parsing. A new database needs CreateTable before any of them, because preparing fails without
 * the table, and that ends the process.
 */
#include "bench/store/sqlite_catalogue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void Die(sqlite3* db, const char* what) {
  std::fprintf(stderr, "sqlite: %s: %s\n", what, db ? sqlite3_errmsg(db) : "no database");
  std::exit(1);
}

// Cuts text to width - 1 bytes and zeroes the rest, so the field always ends in a zero: with width
// 9, ABCDEFGHIJ becomes ABCDEFGH. A NULL column gives an empty field.
void CopyText(char* target, std::size_t width, const unsigned char* text) {
  std::memset(target, 0, width);
  if (text) std::strncpy(target, reinterpret_cast<const char*>(text), width - 1);
}

}  // namespace

SqliteCatalogue::SqliteCatalogue(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    Die(db_, "open");
  }
  Exec("PRAGMA journal_mode=WAL");
  // Unlike the WAL mode, which the database file remembers, this setting belongs to the connection
  // and must be made at each open.
  Exec("PRAGMA synchronous=FULL");
}

SqliteCatalogue::~SqliteCatalogue() {
  // Statements go first, as sqlite3_close refuses a connection that still has some. Finalizing one
  // that was never prepared does nothing.
  for (sqlite3_stmt* statement : {get_, list_, insert_, delete_}) sqlite3_finalize(statement);
  sqlite3_close(db_);
}

void SqliteCatalogue::CreateTable() {
  Exec("CREATE TABLE catalogue(picid TEXT PRIMARY KEY, ext TEXT, date TEXT, p1 INTEGER, p2 INTEGER) WITHOUT ROWID");
}

void SqliteCatalogue::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", sql, error ? error : "");
    std::exit(1);
  }
}

sqlite3_stmt* SqliteCatalogue::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) Die(db_, sql);
  return statement;
}

// Leaves record untouched when the name is not found.
bool SqliteCatalogue::Get(const std::string& name, recform* record) {
  if (!get_) get_ = Prepare("SELECT ext, date, p1, p2 FROM catalogue WHERE picid = ?");
  sqlite3_bind_text(get_, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_STATIC);
  bool found = sqlite3_step(get_) == SQLITE_ROW;
  if (found) {
    CopyText(record->picid, sizeof record->picid, reinterpret_cast<const unsigned char*>(name.c_str()));
    CopyText(record->ext, sizeof record->ext, sqlite3_column_text(get_, 0));
    CopyText(record->date, sizeof record->date, sqlite3_column_text(get_, 1));
    record->p1 = sqlite3_column_int(get_, 2);
    record->p2 = sqlite3_column_int(get_, 3);
  }
  // Resetting ends the read and invalidates the column texts, so they are copied out before it.
  sqlite3_reset(get_);
  return found;
}

// The key itself need not exist: with AA, AC and AD stored, key AB and count 2 list AC and AD.
// slots must have room for count entries, and count must not be negative, which SQLite takes as no
// limit.
int SqliteCatalogue::List(const std::string& key, tabform* slots, int count) {
  if (!list_) list_ = Prepare("SELECT picid FROM catalogue WHERE picid >= ? ORDER BY picid LIMIT ?");
  sqlite3_bind_text(list_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int(list_, 2, count);
  int listed = 0;
  while (sqlite3_step(list_) == SQLITE_ROW) {
    CopyText(slots[listed].picid, sizeof slots[listed].picid, sqlite3_column_text(list_, 0));
    ++listed;
  }
  sqlite3_reset(list_);
  return listed;
}

void SqliteCatalogue::Insert(const recform& record) {
  if (!insert_) insert_ = Prepare("INSERT INTO catalogue VALUES (?, ?, ?, ?, ?)");
  // A length of -1 makes SQLite read up to the terminating zero, so the record's text fields must
  // have one.
  sqlite3_bind_text(insert_, 1, record.picid, -1, SQLITE_STATIC);
  sqlite3_bind_text(insert_, 2, record.ext, -1, SQLITE_STATIC);
  sqlite3_bind_text(insert_, 3, record.date, -1, SQLITE_STATIC);
  sqlite3_bind_int(insert_, 4, record.p1);
  sqlite3_bind_int(insert_, 5, record.p2);
  // A name already in the table violates the primary key and ends the process here.
  if (sqlite3_step(insert_) != SQLITE_DONE) Die(db_, "insert");
  sqlite3_reset(insert_);
}

void SqliteCatalogue::Delete(const std::string& name) {
  if (!delete_) delete_ = Prepare("DELETE FROM catalogue WHERE picid = ?");
  sqlite3_bind_text(delete_, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_STATIC);
  // Deleting a name that is not there also ends in SQLITE_DONE, so it passes silently.
  if (sqlite3_step(delete_) != SQLITE_DONE) Die(db_, "delete");
  sqlite3_reset(delete_);
}
