// One name spelt composed ("é") and decomposed ("e" and a combining accent, as some systems write
// file names) is one entry; rows keyed by a decomposed spelling before keys were composed are
// re-keyed by the first writer, once.

#include "store/detail/companion.h"
#include "tests/store/full_catalogue_fixture.h"

namespace {

using ComposedNames = FullCatalogueTest;
using fullcat::AddResult;
using fullcat::CheckResult;

const std::string kComposed = "Caf\u00E9 de Flore.jpg";
const std::string kDecomposed = "Cafe\u0301 de Flore.jpg";

TEST_F(ComposedNames, BothSpellingsOfANameAreOneEntry) {
  for (const auto& [first, second] : {std::pair{kComposed, kDecomposed}, std::pair{kDecomposed, kComposed}}) {
    SCOPED_TRACE(first == kComposed ? "composed first" : "decomposed first");
    std::filesystem::remove_all(home.host("tavro"));
    home.mkdir("tavro");
    OpenBoth();
    ASSERT_EQ(AddOne(Named(first, 1)), AddResult::Added);
    EXPECT_EQ(CheckName(second, 1).result, CheckResult::Present);
    EXPECT_EQ(AddOne(Named(second, 1)), AddResult::Duplicate);
    EXPECT_EQ(AddOne(Named(second, 2)), AddResult::AddedPicture);
    EXPECT_EQ(fullcat::Count(), 1);
    EXPECT_EQ(Listed(), std::vector<std::string>{first}) << "shown as it was catalogued";
    ASSERT_TRUE(fullcat::Find(kOwner, second));
    const std::string_view gone[] = {second};
    EXPECT_EQ(fullcat::Delete(kOwner, gone), std::vector<fullcat::DeleteResult>{fullcat::DeleteResult::Deleted});
    EXPECT_EQ(fullcat::Count(), 0);
    fullcat::Close();
    Fcpquit();
  }
}

TEST_F(ComposedNames, RowsKeyedByADecomposedSpellingAreReKeyedByTheFirstWriter) {
  // As an earlier version keyed them: the spelling folded as it stands, marks and all.
  const std::string old_key = "CAFE\u0301 DE FLORE" + std::string("\0JPG", 4);
  const std::string twin_old_key = "TWO CAFE\u0301S" + std::string("\0JPG", 4);
  OpenBoth();
  ASSERT_EQ(AddOne(Named("Two caf\u00E9s.jpg", 7)), AddResult::Added);  // composed: its key stays
  ASSERT_EQ(AddOne(Named("plain.jpg", 8)), AddResult::Added);
  fullcat::Close();
  Fcpquit();
  {
    companion::Store store;
    ASSERT_EQ(store.Open(home.host("tavro/compfile.db"), true, false, 0), companion::OpenStatus::Opened);
    const std::vector<companion::Row> rows = {
        {companion::Kind::FullName, old_key, kDecomposed, "", "12/22/26", Print(1)},
        {companion::Kind::FullName, twin_old_key, "Two cafe\u0301s.jpg", "", "12/22/26", Print(9)},
    };
    ASSERT_TRUE(store.Apply({.insert = rows, .keys_composed = false}));
  }

  // A reader finds such a row only in the listing, until a writer has re-keyed it.
  OpenBoth(FcpAccess::Read);
  EXPECT_EQ(CheckName(kComposed, std::nullopt).result, CheckResult::Absent);
  EXPECT_EQ(Listed().size(), 4u);
  ReopenBoth();
  EXPECT_EQ(CheckName(kComposed, 1).result, CheckResult::Present);
  EXPECT_EQ(CheckName(kDecomposed, 1).result, CheckResult::Present);
  // The two spellings of one name were two entries: the one under the composed key stays.
  EXPECT_EQ(Listed(), (std::vector<std::string>{kDecomposed, "PLAIN.JPG", "Two caf\u00E9s.jpg"}));
  EXPECT_EQ(CheckName("Two cafe\u0301s.jpg", 7).result, CheckResult::Present);
  EXPECT_EQ(fullcat::Count(), 3);
  ReopenBoth(FcpAccess::Read);
  EXPECT_EQ(CheckName(kComposed, 1).result, CheckResult::Present);
}

}  // namespace
