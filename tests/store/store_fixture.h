#pragma once
// What the store's tests share: a fresh home folder with a catalogue folder "C:\tavro" in it,
// recorded message boxes, disarmed fault hooks, records built byte by byte, and checks that the
// catalogue on disk and the store in memory agree.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/faults.h"
#include "platform/kernel/memory.h"
#include "store/FCP.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_home.h"

// The texts of the catalogue that the store shows.
inline const std::string kFcp001 = "FCP001 error on lseek access of index file ";
inline const std::string kFcp002 = "FCP002 error on lseek access of data file ";
inline const std::string kFcp005 = "FCP005 error reopening data file";
inline const std::string kFcp010 = "FCP010 error reading the index file";
inline const std::string kFcp011 = "FCP011 error writing to data file";
inline const std::string kFcp012 = "FCP012 error on read of data file";
inline const std::string kFcp014 = "FCP014 error on lseek";
inline const std::string kInf015 = "INF015 memory allocte failed";
inline const std::string kInf016 = "INF016 table reallocte failed";

// The 30 bytes of a record: name, extension and date each zero-padded to their fields, p1 and p2.
std::string Record(const std::string& name, const std::string& ext = "GIF", const std::string& date = "03/04/93",
                   std::int32_t p1 = 0, std::int32_t p2 = 0);

// The same record as the callers pass it.
recform Rec(const std::string& name, const std::string& ext = "GIF", const std::string& date = "03/04/93");

// The 4 bytes of a count.
std::string CountBytes(std::int32_t count);

// The records of names, back to back; each extension is the name's position in the list, so that
// a record read back tells which slot it came from.
std::string Records(const std::vector<std::string>& names);

class StoreTest : public ::testing::Test {
 protected:
  static constexpr char kHome[] = "C:\\tavro";
  static constexpr HWND kOwner = 7;

  void SetUp() override;
  void TearDown() override;

  // Writes the data file and the index file as given.
  void WriteFiles(const std::string& data, const std::string& index);
  // Writes a catalogue of names in that slot order (Records), counting them all.
  void WriteCatalogue(const std::vector<std::string>& names);

  std::string Data() const { return home.read("tavro/compfile.dat"); }
  std::string Index() const { return home.read("tavro/compfile.idx"); }
  std::string Work() const { return home.read("tavro/compfile.tmp"); }

  // Opens the catalogue, expecting success and no message.
  void Open();
  // Closes the store and opens it again.
  void Reopen();

  // Every name in the table, in order (through Fcplist from the empty key).
  std::vector<std::string> Names() const;
  // The stored record of name (through Fcpget), as 30 bytes; empty when not found.
  std::string Stored(const std::string& name) const;
  // Fcpadd of Rec(name) with more.
  int Add(const std::string& name, int more = 0) const;

  // The store and its files agree: the index file counts Fcpcount() records, every name of the
  // table finds a record of that name, and a reopening gives the same table.
  void ExpectConsistent();

  TempHome home;
  MessageRecorder messages;
  faults::Scope noFaults;
  long blocksBefore = 0;
};
