// Lookups in a mapped table file: a batch of them, which keeps the steps at the top of its
// searches in memory, finds every key where a plain bisection finds it, and a page damaged where
// no search has been yet still stops the search that comes to it.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "store/detail/derivedtable.h"
#include "store/detail/nametable.h"

namespace {

namespace fs = std::filesystem;

// Entries N00000, N00002, ... (even numbers only, so that each odd one lies between two), with a
// run of equal names in the middle, as several "BADREC" records give.
std::vector<TableEntry> Entries(int count) {
  std::vector<TableEntry> entries;
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "N%05d", i < count / 2 || i >= count / 2 + 40 ? 2 * i : count);
    entries.push_back(TableEntry{SearchKeyOf(name, sizeof name).prefix, i, 0});
  }
  std::sort(entries.begin(), entries.end(), EntryBefore);  // N100000 sorts before N99998
  return entries;
}

SearchKey KeyOf(const std::string& text) { return SearchKeyOf(text.c_str(), text.size() + 1); }

class MappedSearchTest : public testing::Test {
 protected:
  void SetUp() override {
    char made[] = "/tmp/tavrolin-mapped-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    folder_ = made;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The entries written as a table file and mapped.
  void Map(const std::vector<TableEntry>& entries) {
    stamp_.count = static_cast<std::int64_t>(entries.size());
    ASSERT_NE(WriteTableFileAt(file(), folder_ + "/table.new", entries, stamp_), 0u);
    ASSERT_TRUE(table_.OpenAt(file(), stamp_));
  }
  std::string file() const { return folder_ + "/table.tbl"; }

  std::string folder_;
  TableStamp stamp_;
  MappedTable table_;
};

TEST_F(MappedSearchTest, ABatchOfSearchesFindsEveryKeyWhereABisectionFindsIt) {
  // Sizes around a power of two, and one whose tree is deeper than the steps that are kept.
  for (int count : {1, 2, 1023, 1024, 1025, 3000, 70001}) {
    SCOPED_TRACE(count);
    const std::vector<TableEntry> entries = Entries(count);
    Map(entries);
    std::vector<SearchKey> keys = {KeyOf(""), KeyOf("A"), KeyOf("Z"), KeyOf("N"), KeyOf("N99999999")};
    for (int i = 0; i <= 2 * count && keys.size() < 6000; i += 1 + count / 2000) {
      char name[16];
      std::snprintf(name, sizeof name, "N%05d", i);
      keys.push_back(KeyOf(name));
      keys.push_back(KeyOf(std::string(name) + "AB"));  // eight characters, then more
      keys.push_back(KeyOf(std::string(name) + "ABC"));
    }
    // Twice over, so that the second round runs on the steps the first one kept.
    for (int round = 0; round < 2; ++round) {
      for (const SearchKey& key : keys) {
        std::size_t at = 0;
        ASSERT_TRUE(CheckedFindStart(table_.entries(), key, count, &table_, &at));
        ASSERT_EQ(at, FindStart(entries, key)) << "round " << round << ", key " << std::hex << key.prefix << " "
                                               << key.longer;
      }
    }
    table_.Close();
  }
}

TEST_F(MappedSearchTest, APageDamagedWhereNoSearchHasBeenStopsTheFirstSearchThatComesToIt) {
  const int count = 256 * 8;  // eight pages
  const std::vector<TableEntry> entries = Entries(count);
  Map(entries);
  // Enough searches of the first page's names to have the steps kept.
  for (int i = 0; i < 2000; ++i) {
    std::size_t at = 0;
    ASSERT_TRUE(CheckedFindStart(table_.entries(), SearchKey{entries[i % 200].key}, count, &table_, &at));
  }
  // A name of the seventh page changed in place, still in order: only its page's checksum shows it.
  TableEntry changed = entries[6 * 256 + 100];
  changed.key += 1;
  const off_t where = static_cast<off_t>(fs::file_size(file()) - (count - (6 * 256 + 100)) * sizeof(TableEntry));
  const int fd = open(file().c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, &changed, sizeof changed, where), static_cast<ssize_t>(sizeof changed));
  close(fd);
  ASSERT_EQ(table_.entries()[6 * 256 + 100].key, changed.key) << "the mapping shows the file as it is";

  std::size_t at = 0;
  EXPECT_FALSE(CheckedFindStart(table_.entries(), SearchKey{entries[6 * 256 + 100].key}, count, &table_, &at));
  EXPECT_TRUE(CheckedFindStart(table_.entries(), SearchKey{entries[50].key}, count, &table_, &at));
  EXPECT_EQ(at, 50u);
}

}  // namespace
