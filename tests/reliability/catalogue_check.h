#pragma once
// The promise that every reliability test checks, whatever failed on the way: a name the program
// reported as added is in the catalogue with its record, a name it reported as deleted is gone,
// every other name still finds its own record, and the count never covers a slot that was not
// written. Told is what a scenario was told; CheckCatalogue reopens the catalogue from its files
// and holds them to it.

#include <map>
#include <string>
#include <vector>

class MessageRecorder;

// The 30 bytes of a record: name, extension and date, each zero-padded to its field; p1 and p2 0.
std::string RecordBytes(const std::string& name, const std::string& ext, const std::string& date = "03/06/96");

// The records of names in slot order, each with its slot number as its extension.
std::string SlotRecords(const std::vector<std::string>& names);

struct Told {
  // Names that must be in the catalogue, with the 30 bytes their record must hold.
  std::map<std::string, std::string> present;
  // Names whose fate the scenario was not told (an operation that failed or never returned): each
  // may be in the catalogue, with this record, or not.
  std::map<std::string, std::string> unsure;
  // Names that must not be in the catalogue.
  std::map<std::string, std::string> gone;
  // A delete that did not report success closes up records in place: the record it moved last
  // may then be counted in two slots, so its name is listed twice. Nothing else may be.
  bool twiceAllowed = false;

  // The catalogue as it was written in slot order, before anything was done to it.
  static Told Catalogue(const std::vector<std::string>& names);

  // What an operation reported.
  void Added(const std::string& name, const std::string& record);
  void NotSureAdded(const std::string& name, const std::string& record);
  void Deleted(const std::string& name);
  void NotSureDeleted(const std::string& name);
};

// Reopens the catalogue in the host folder home with a fresh store and checks the promise, both
// in its files and through the store's own answers; messages records what opening shows (it must
// show nothing). Adds a test failure for every breach, prefixed with what, and returns whether
// the catalogue kept its promise. Leaves the store closed.
bool CheckCatalogue(const Told& told, const std::string& home, MessageRecorder& messages, const std::string& what);

// Asks the store as it stands, still open in this process after whatever failed, for every name
// told knows of: each must find its own record, or not be found when it was reported deleted, or
// the store must refuse with one message. A name found with another name's record, extension or
// date, a deleted name found, or a name that must be there missing without a word, is a breach.
// Adds a test failure for every breach, prefixed with what, and returns whether there was none.
bool CheckStoreAnswers(const Told& told, MessageRecorder& messages, const std::string& what);
