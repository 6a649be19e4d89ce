/*
 * Builds catalogue files byte by byte, opens the store on them and compares what the store answers
 * with what is on disk. Record lays out the 30 bytes that Rec, Records and WriteCatalogue all rest
 * on, so test and store meet at the file format. SetUp notes the live memory blocks before a test
 * opens anything, and TearDown closes the store before it compares against that number.
 */
#include "tests/store/store_fixture.h"

#include <cstring>

#include "store/detail/blocksize.h"

namespace {

// Replaces as many bytes as it writes, so the length of bytes never changes. "GIF" in a field of 4
// leaves the fourth byte zero; text as long as the field leaves no terminator.
void Put(std::string& bytes, std::size_t at, const std::string& text, std::size_t width) {
  bytes.replace(at, std::min(text.size(), width), text.substr(0, width));
}

// Lowest byte first: 258 becomes 02 01 00 00.
void PutInt(std::string& bytes, std::size_t at, std::int32_t value) {
  auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// The name a stored record is listed under.
std::string ListedName(const std::string& record) {
  // A length of 9 means no terminator within the name field. The empty string that Stored returns
  // for a missing name gives 0, so both end as BADREC.
  std::size_t length = strnlen(record.data(), 9);
  if (length == 0 || length > 8) return "BADREC";
  return record.substr(0, length);
}

}  // namespace

std::string Record(const std::string& name, const std::string& ext, const std::string& date, std::int32_t p1,
                   std::int32_t p2) {
  std::string bytes(30, '\0');
  Put(bytes, 0, name, 9);
  Put(bytes, 9, ext, 4);
  Put(bytes, 13, date, 9);
  PutInt(bytes, 22, p1);
  PutInt(bytes, 26, p2);
  return bytes;
}

recform Rec(const std::string& name, const std::string& ext, const std::string& date) {
  recform record;
  // Needs recform to be at most 30 bytes, or the copy would read past the string.
  std::memcpy(&record, Record(name, ext, date).data(), sizeof record);
  return record;
}

std::string CountBytes(std::int32_t count) {
  std::string bytes(4, '\0');
  PutInt(bytes, 0, count);
  return bytes;
}

std::string Records(const std::vector<std::string>& names) {
  std::string bytes;
  for (std::size_t i = 0; i < names.size(); ++i) bytes += Record(names[i], std::to_string(i));
  return bytes;
}

void StoreTest::SetUp() {
  home.mkdir("tavro");
  blocksBefore = LiveMemoryBlocks();
}

void StoreTest::TearDown() {
  // Disarmed first, so that a fault left armed by the test cannot strike the closing.
  faults::Reset();
  Fcpquit();
  SetStoreBlockRecords(0);
  EXPECT_EQ(HeldMemoryLocks(), 0);
  EXPECT_EQ(LiveMemoryBlocks(), blocksBefore) << "closing the store frees every block";
}

void StoreTest::WriteFiles(const std::string& data, const std::string& index) {
  home.write("tavro/compfile.dat", data);
  home.write("tavro/compfile.idx", index);
}

void StoreTest::WriteCatalogue(const std::vector<std::string>& names) {
  WriteFiles(Records(names), CountBytes(static_cast<std::int32_t>(names.size())));
}

void StoreTest::Open() {
  ASSERT_EQ(Fcpopen(kOwner, kHome), 0) << ::testing::PrintToString(messages.texts());
  ASSERT_TRUE(messages.calls().empty());
}

void StoreTest::Reopen() {
  Fcpquit();
  Open();
}

std::vector<std::string> StoreTest::Names() const {
  // The spare slot lets a listing longer than Fcpcount() show up in ExpectConsistent.
  std::vector<tabform> slots(static_cast<std::size_t>(Fcpcount()) + 1);
  int listed = Fcplist(kOwner, "", slots.data(), static_cast<int>(slots.size()));
  std::vector<std::string> names;
  for (int i = 0; i < listed; ++i) names.emplace_back(slots[i].picid);
  return names;
}

std::string StoreTest::Stored(const std::string& name) const {
  recform record = Rec(name);
  if (Fcpget(kOwner, &record) != 0) return "";
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

int StoreTest::Add(const std::string& name, int more) const {
  recform record = Rec(name);
  return Fcpadd(kOwner, &record, more);
}

void StoreTest::ExpectConsistent() {
  EXPECT_EQ(Index(), CountBytes(Fcpcount())) << "the index file counts what the store counts";
  std::vector<std::string> names = Names();
  EXPECT_EQ(static_cast<std::int32_t>(names.size()), Fcpcount());
  for (const std::string& name : names) {
    EXPECT_EQ(ListedName(Stored(name)), name) << "the name finds a record of its own";
  }
  // Open, which Reopen calls, fails on any recorded message, even an older one.
  messages.clear();
  Reopen();
  EXPECT_EQ(Names(), names) << "a reopening gives the same table";
}
