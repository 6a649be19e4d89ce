#pragma once
// The yardstick: the same catalogue in SQLite 3, as an application would keep it. One table keyed
// by the name (WITHOUT ROWID, so the records live in the key's B-tree), the write-ahead log as
// journal, and synchronous=FULL so that a commit is on disk when it returns, as the store's
// flushed batches and deletes are. Statements are prepared once.

#include <sqlite3.h>

#include <string>

#include "store/FCP.h"

class SqliteCatalogue {
 public:
  explicit SqliteCatalogue(const std::string& path);
  ~SqliteCatalogue();
  SqliteCatalogue(const SqliteCatalogue&) = delete;
  SqliteCatalogue& operator=(const SqliteCatalogue&) = delete;

  // Creates the table in a new database.
  void CreateTable();

  // Fcpget's job: the whole record of name. Returns whether found.
  bool Get(const std::string& name, recform* record);
  // Fcplist's job: up to count names from key on, into slots. Returns how many.
  int List(const std::string& key, tabform* slots, int count);
  void Insert(const recform& record);
  void Delete(const std::string& name);
  void Begin() { Exec("BEGIN"); }
  void Commit() { Exec("COMMIT"); }
  void Exec(const char* sql);

 private:
  sqlite3_stmt* Prepare(const char* sql);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* list_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
};
