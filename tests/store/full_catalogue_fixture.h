#pragma once
// What the tests of the whole catalogue share: the store and its companion opened together on
// "C:\tavro", entries and fingerprints made short.

#include <optional>
#include <string>
#include <vector>

#include "store/full_catalogue.h"
#include "tests/store/store_fixture.h"

// A fingerprint told apart by its content number: equal content gives an equal hash and size.
inline names::Fingerprint Print(std::uint64_t content, std::int64_t mtime = 1700000000) {
  names::Fingerprint fingerprint;
  fingerprint.size = 1000 + content;
  fingerprint.mtime_ns = mtime;
  fingerprint.hash = {content * 0x9E3779B97F4A7C15ull + 1, ~content};
  return fingerprint;
}

inline fullcat::NewEntry Named(const std::string& name, std::optional<std::uint64_t> content = std::nullopt) {
  fullcat::NewEntry entry{name, "12/22/26", std::nullopt};
  if (content) entry.fingerprint = Print(*content);
  return entry;
}

class FullCatalogueTest : public StoreTest {
 protected:
  void TearDown() override {
    fullcat::Close();
    StoreTest::TearDown();
  }

  // Opens the store and its companion, expecting success and no message.
  void OpenBoth(FcpAccess access = FcpAccess::Write) {
    ASSERT_EQ(Fcpopen(kOwner, kHome, access), 0) << ::testing::PrintToString(messages.texts());
    ASSERT_EQ(fullcat::Open(kOwner, kHome, access), 0) << ::testing::PrintToString(messages.texts());
    ASSERT_TRUE(messages.calls().empty()) << ::testing::PrintToString(messages.texts());
  }
  void ReopenBoth(FcpAccess access = FcpAccess::Write) {
    fullcat::Close();
    Fcpquit();
    OpenBoth(access);
  }

  std::vector<fullcat::AddResult> AddAll(const std::vector<fullcat::NewEntry>& entries) {
    return fullcat::Add(kOwner, entries);
  }
  fullcat::AddResult AddOne(const fullcat::NewEntry& entry) { return AddAll({entry}).front(); }

  fullcat::CheckAnswer CheckName(const std::string& name, std::optional<std::uint64_t> content) {
    std::optional<names::Fingerprint> fingerprint;
    if (content) fingerprint = Print(*content);
    return fullcat::Check(kOwner, name, fingerprint);
  }

  // Every entry's name, in catalogue order.
  std::vector<std::string> Listed(const std::string& start = "", int count = 1000) {
    std::vector<std::string> names;
    for (const fullcat::Entry& entry : fullcat::List(kOwner, start, fullcat::Asked::Name, count, fullcat::ListDetail::Records)) names.push_back(entry.name);
    return names;
  }
};
