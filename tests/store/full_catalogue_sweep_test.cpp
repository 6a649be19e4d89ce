// The whole catalogue under failing calls and power cuts: the same work (adds of both kinds with
// fingerprints, a delete, adds again) runs with call k of each kind failing, for every k, and
// with the disk losing power after change k, for every k. Afterwards the catalogue must open
// without complaint and keep its promise: every name reported added is found with the
// fingerprint it was added with, every name reported deleted is gone, any other name that is
// found has no fingerprint or one it was given, every further picture reported added is among
// the pictures of its name, and no fingerprint or further picture is left without its record.

#include <filesystem>
#include <map>
#include <set>

#include "store/detail/companion.h"
#include "tests/store/full_catalogue_fixture.h"
#include "tests/support/crash_files.h"
#include "tests/support/unflushed_files.h"

namespace {

using fullcat::AddResult;

// What the work was told, as it goes.
struct Told {
  std::map<std::string, std::optional<names::Fingerprint>> added;
  std::set<std::string> deleted;
  std::map<std::string, std::vector<names::Fingerprint>> tried;  // since its last reported delete
  std::map<std::string, std::vector<names::Fingerprint>> pictures;  // reported added beside a name's first
};

class FullCatalogueSweep : public FullCatalogueTest {
 protected:
  // The first batch goes the way of a large one: its index made anew in its transaction.
  void SetUp() override {
    FullCatalogueTest::SetUp();
    companion::SetLargeBatchRows(3);
  }
  void TearDown() override {
    companion::SetLargeBatchRows(0);
    FullCatalogueTest::TearDown();
  }

  void Fresh() {
    fullcat::Close();
    Fcpquit();
    std::filesystem::remove_all(home.host("tavro"));
    home.mkdir("tavro");
    home.write("tavro/compfile.dat", "");
    home.write("tavro/compfile.idx", CountBytes(0));
  }

  void Adds(Told& told, const std::vector<fullcat::NewEntry>& entries) {
    for (const fullcat::NewEntry& entry : entries) {
      if (entry.fingerprint) told.tried[entry.name].push_back(*entry.fingerprint);
    }
    const std::vector<AddResult> results = fullcat::Add(kOwner, entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (results[i] == AddResult::AddedPicture) told.pictures[entries[i].name].push_back(*entries[i].fingerprint);
      // An add that the power cut short may be done or not.
      if (results[i] != AddResult::Added && power_cut_) told.deleted.erase(entries[i].name);
      if (results[i] != AddResult::Added) continue;
      told.added[entries[i].name] = entries[i].fingerprint;
      told.deleted.erase(entries[i].name);
    }
  }

  void Deletes(Told& told, const std::vector<std::string_view>& names) {
    const std::vector<fullcat::DeleteResult> results = fullcat::Delete(kOwner, names);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string name(names[i]);
      const bool deleted = results[i] == fullcat::DeleteResult::Deleted;
      // A delete that the power cut short may be done or not: the name may be found or not.
      if (!deleted && power_cut_) {
        told.added.erase(name);
        told.pictures.erase(name);
      }
      if (!deleted) continue;
      told.added.erase(name);
      told.tried.erase(name);
      told.pictures.erase(name);
      told.deleted.insert(name);
    }
  }

  bool power_cut_ = false;  // the work is cut short by a power cut, not by a failing call

  // The work. Opening is part of it: the companion store is made under the faults too.
  void Work(Told& told) {
    if (Fcpopen(kOwner, kHome) != 0) return;
    if (fullcat::Open(kOwner, kHome) != 0) return;
    Adds(told, {Named("PHOTO.JPG", 1), Named("IMG_20230103_215292.jpg", 2), Named("Beach day 15.png", 3),
                Named("TYPED.GIF"), Named("café.jpg", 4), Named("DSC00001.JPG", 5)});
    Adds(told, {Named("PIC00001.JPG", 6)});
    // Further pictures of both kinds of name, in a batch with a new 8.3 name: staged until it ends.
    Adds(told, {Named("PIC00001.JPG", 9), Named("IMG_20230103_215292.jpg", 10), Named("NEWONE.JPG", 11),
                Named("café.jpg", 12)});
    Deletes(told, {"Beach day 15.png", "PHOTO.JPG"});
    Adds(told, {Named("PHOTO.JPG", 7), Named("another long name.tif", 8)});
    // A pass of both kinds takes the further pictures of its names with them.
    Deletes(told, {"café.jpg", "NEWONE.JPG"});
  }

  // Opens the catalogue as it was left and holds it to the promise.
  bool Kept(const Told& told) {
    fullcat::Close();
    Fcpquit();
    messages.clear();
    EXPECT_EQ(Fcpopen(kOwner, kHome), 0) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(fullcat::Open(kOwner, kHome), 0) << ::testing::PrintToString(messages.texts());
    // Before any lookup, which drops an orphan when it meets one: the opening must have.
    companion::Store store;
    EXPECT_EQ(store.Open(home.host("tavro/compfile.db"), false, false, 0), companion::OpenStatus::Opened);
    std::vector<std::string> picids, further;
    EXPECT_TRUE(store.Keys(companion::Kind::FurtherPicture, &further));
    for (const std::string& key : further) {
      const auto owner = companion::OwnerOfFurtherPicture(key);
      EXPECT_TRUE(owner) << "a key that names no owner";
      if (!owner || owner->first != companion::Owner::EightThree) continue;
      recform rec = Rec(owner->second);
      EXPECT_EQ(Fcpget(kOwner, &rec), 0) << "a further picture of " << owner->second << " has lost its record";
    }
    EXPECT_TRUE(store.Keys(companion::Kind::EightThreeFingerprint, &picids));
    for (const std::string& picid : picids) {
      recform rec = Rec(picid);
      EXPECT_EQ(Fcpget(kOwner, &rec), 0) << "the fingerprint of " << picid << " has lost its record";
    }
    store.Close();
    for (const auto& [name, fingerprint] : told.added) {
      const std::optional<fullcat::Entry> entry = fullcat::Find(kOwner, name);
      EXPECT_TRUE(entry) << name << " was reported added";
      if (entry && fingerprint) {
        EXPECT_EQ(entry->fingerprint, fingerprint) << name << " was added with its fingerprint";
      }
    }
    for (const std::string& name : told.deleted) EXPECT_FALSE(fullcat::Find(kOwner, name)) << name;
    for (const auto& [name, pictures] : told.pictures) {
      const std::optional<fullcat::Entry> entry = fullcat::Find(kOwner, name);
      EXPECT_TRUE(entry) << name << " was given a further picture";
      if (!entry) continue;
      std::vector<names::Fingerprint> found;
      for (const fullcat::Entry& picture : fullcat::Pictures(kOwner, *entry)) found.push_back(*picture.fingerprint);
      for (const names::Fingerprint& picture : pictures)
        EXPECT_NE(std::find(found.begin(), found.end(), picture), found.end()) << name << " lost a further picture";
    }
    for (const auto& [name, tried] : told.tried) {
      if (told.added.count(name)) continue;
      const std::optional<fullcat::Entry> entry = fullcat::Find(kOwner, name);
      if (entry && entry->fingerprint) {
        EXPECT_NE(std::find(tried.begin(), tried.end(), *entry->fingerprint), tried.end()) << name;
      }
    }
    EXPECT_TRUE(messages.calls().empty()) << ::testing::PrintToString(messages.texts());
    return !HasFailure();
  }
};

TEST_F(FullCatalogueSweep, EveryFailingCallKeepsThePromise) {
  FcpSetLockWait(0);
  UnflushedFiles fast;
  ScopedHostFiles installed(fast);
  const FileCall kinds[] = {FileCall::Open, FileCall::Create, FileCall::Read, FileCall::Write,
                            FileCall::Seek, FileCall::Sync,   FileCall::Rename, FileCall::Lock};
  long fired = 0;
  for (FileCall kind : kinds) {
    for (bool persist : {false, true}) {
      for (long nth = 1;; ++nth) {
        SCOPED_TRACE(testing::Message() << "call " << nth << " of kind " << static_cast<int>(kind)
                                        << (persist ? " and every later one" : "") << " failing");
        Fresh();
        Told told;
        faults::Reset();
        faults::FailFileCall(kind, nth, persist);
        Work(told);
        const bool hit = faults::FaultFired();
        faults::Reset();
        if (!Kept(told)) return;
        if (!hit) break;
        ++fired;
      }
    }
  }
  FcpSetLockWait(5000);
  EXPECT_GT(fired, 100);
}

TEST_F(FullCatalogueSweep, APowerCutAtEveryChangeKeepsThePromise) {
  FcpSetLockWait(0);
  power_cut_ = true;
  // What the disk keeps of what was not flushed: all, none, and two sets of pieces by chance.
  const std::vector<CrashFiles::Survivors> policies = {
      [](const CrashFiles::Pending&) { return true; },
      [](const CrashFiles::Pending&) { return false; },
      [](const CrashFiles::Pending& p) { return ((p.number * 7919 + p.piece * 104729) >> 3) % 2 == 0; },
      [](const CrashFiles::Pending& p) { return ((p.number * 31 + p.piece * 17 + 5) / 3) % 2 == 0; },
  };
  long cuts = 0;
  for (long after = 0;; ++after) {
    bool crashed = false;
    for (std::size_t policy = 0; policy < policies.size(); ++policy) {
      SCOPED_TRACE(testing::Message() << "power cut after change " << after << ", policy " << policy);
      Fresh();
      Told told;
      {
        CrashFiles disk(after);
        Work(told);
        crashed = disk.crashed();
        fullcat::Close();
        Fcpquit();
        disk.Reboot(policies[policy]);
      }
      if (!Kept(told)) return;
      if (!crashed) break;
      ++cuts;
    }
    if (!crashed) break;
  }
  FcpSetLockWait(5000);
  EXPECT_GT(cuts, 100);
}

}  // namespace
