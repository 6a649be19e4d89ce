// The table's own form of names and its ordering work, checked against the definitions they
// replace: lstrcmp's order of names, and a plain sort.

#include "store/detail/nametable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/kernel/lstr.h"

namespace {

// lstrcmp promises only the sign of its result, not its size, so both sides are cut down to -1, 0
// or 1 before they are compared.
int Sign(long long value) { return (value > 0) - (value < 0); }

// The length starts at 1 because an empty name has no key of its own: it becomes kBadRecKey and
// could not be read back.
std::string RandomName(std::mt19937& random, const std::string& alphabet, int maxLength) {
  int length = std::uniform_int_distribution<int>(1, maxLength)(random);
  std::string name;
  for (int i = 0; i < length; ++i) {
    name += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
  }
  return name;
}

TEST(NameKey, KeysOrderAsLstrcmpOrdersNames) {
  std::mt19937 random(11);
  // Bytes on both sides of 0x80 tell an unsigned comparison from a signed one. There is no zero
  // byte, since it would end a name early.
  const std::string alphabet = "AB\x01\x7F\x80\xE9\xFFz";
  for (int i = 0; i < 20000; ++i) {
    std::string a = RandomName(random, alphabet, 8), b = RandomName(random, alphabet, 8);
    // Nine zeroed bytes with at most eight copied in, so that even a name of full length keeps its
    // terminator.
    char fieldA[9] = {}, fieldB[9] = {};
    a.copy(fieldA, 8);
    b.copy(fieldB, 8);
    NameKey keyA = RecordKey(fieldA), keyB = RecordKey(fieldB);
    ASSERT_EQ(Sign(lstrcmp(a.c_str(), b.c_str())), Sign(keyA < keyB ? -1 : keyA > keyB ? 1 : 0)) << a << " " << b;
    // A key made from a search text must equal the one made from a record's field, or a lookup
    // would miss a stored name.
    EXPECT_EQ(SearchKeyOf(a.c_str(), 9).prefix, keyA);
    // Left unset on purpose of the check below: the text compares equal only if CopyName writes
    // the terminator too.
    char back[9];
    CopyName(keyA, back);
    EXPECT_EQ(std::string(back), a);
  }
}

TEST(NameKey, RecordsWithoutAProperNameBecomeBadrec) {
  struct Case {
    const char field[10];  // the 9 bytes of picid, and room for the literal's terminator
    NameKey key;
  } cases[] = {
      {"", kBadRecKey},
      {"ABCDEFGHI", kBadRecKey},  // no terminator within 9 bytes
      {"BADREC", kBadRecKey},
      {"ABCDEFGH", RecordKey("ABCDEFGH")},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordKey(c.field), c.key) << c.field;
  char name[9];
  CopyName(RecordKey("ABCDEFGH"), name);
  EXPECT_EQ(std::string(name), "ABCDEFGH");
}

TEST(NameKey, AKeyLongerThanANameStandsBehindItsFirstEightCharacters) {
  std::vector<TableEntry> entries;
  for (const char* name : {"ABCDEFGH", "ABCDEFGI", "B"}) entries.push_back({SearchKeyOf(name, 9).prefix, 0, 0});
  // The ninth character puts the key after ABCDEFGH, whose eight characters it shares, and still
  // before ABCDEFGI: position 1.
  EXPECT_EQ(FindStart(entries, SearchKeyOf("ABCDEFGHZ", 9)), 1u);
  EXPECT_FALSE(Matches(entries[0], SearchKeyOf("ABCDEFGHZ", 9)));
  EXPECT_EQ(FindStart(entries, SearchKeyOf("ABCDEFGH", 9)), 0u);
  // A key behind every entry gives the number of entries, one past the last.
  EXPECT_EQ(FindStart(entries, SearchKeyOf("C", 9)), 3u);
}

// Entries of a shape that exercises the sort: names drawn from few characters give long shared
// prefixes and many equal names; record numbers are unique.
std::vector<TableEntry> MakeEntries(std::mt19937& random, std::size_t count, const std::string& alphabet, int maxLength) {
  std::vector<TableEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = RandomName(random, alphabet, maxLength);
    entries.push_back({SearchKeyOf(name.c_str(), 9).prefix, static_cast<std::int32_t>(i), 0});
  }
  // Record numbers were given in rising order, so without the shuffle equal names would already
  // stand in order and a sort that ignored ties could pass.
  std::shuffle(entries.begin(), entries.end(), random);
  return entries;
}

// Comparing record numbers as well pins the order within a run of equal names, which the keys
// alone would not show.
bool SameEntries(const std::vector<TableEntry>& a, const std::vector<TableEntry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const TableEntry& x, const TableEntry& y) { return x.key == y.key && x.recnum == y.recnum; });
}

TEST(SortEntries, AgreesWithAPlainSort) {
  std::mt19937 random(5);
  struct Shape {
    std::string alphabet;
    int maxLength;
  } shapes[] = {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 8}, {"AB", 8}, {"A", 8}, {"XY", 2}, {"\x01\xFF", 8}};
  for (const Shape& shape : shapes) {
    // 200,000 entries take the path that sorts the leading byte's buckets on several threads.
    for (std::size_t count : {0u, 1u, 31u, 32u, 33u, 1000u, 20000u, 200000u}) {
      SCOPED_TRACE(testing::Message() << shape.alphabet << " " << count);
      std::vector<TableEntry> entries = MakeEntries(random, count, shape.alphabet, shape.maxLength);
      std::vector<TableEntry> expected = entries;
      std::sort(expected.begin(), expected.end(), EntryBefore);
      SortEntries(entries);
      ASSERT_TRUE(SameEntries(entries, expected));
    }
  }
}

TEST(MergeTail, OrdersATailBehindAnOrderedFront) {
  std::mt19937 random(9);
  for (std::size_t front : {0u, 1u, 50u, 5000u}) {
    for (std::size_t tail : {0u, 1u, 40u, 3000u}) {
      SCOPED_TRACE(testing::Message() << front << " + " << tail);
      std::vector<TableEntry> entries = MakeEntries(random, front + tail, "ABCDEFGH", 4);
      // Only the front is put in order; the tail stays shuffled. With a front of 0 MergeTail has
      // the whole sort to do, and with a tail of 0 it must change nothing.
      std::sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(front), EntryBefore);
      std::vector<TableEntry> expected = entries;
      std::sort(expected.begin(), expected.end(), EntryBefore);
      MergeTail(entries, front);
      ASSERT_TRUE(SameEntries(entries, expected));
    }
  }
}

}  // namespace
