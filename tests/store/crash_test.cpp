// A program that dies in the middle of changing the catalogue: after the k-th change to any file,
// for every k, nothing more reaches the files. What was written stays (a killed process keeps the
// system's cache); the next opening must find every record the user kept, each under its name.

#include <fcntl.h>

#include <cerrno>
#include <map>

#include "platform/kernel/hostfiles.h"
#include "store/detail/blocksize.h"
#include "tests/store/store_fixture.h"

namespace {

// Lets limit changes (writes, flushes, creations, renames) through, then fails every call.
class DyingFiles final : public HostFiles {
 public:
  explicit DyingFiles(long limit) : limit_(limit), installed_(*this) {}
  bool died() const { return changes_ > limit_; }

  int Open(const std::string& path, int flags, mode_t mode) override {
    if ((flags & (O_CREAT | O_TRUNC)) && !Change()) return Fail();
    return Alive() ? real_.Open(path, flags, mode) : Fail();
  }
  ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset) override {
    return Alive() ? real_.ReadAt(fd, buffer, count, offset) : Fail();
  }
  ssize_t WriteAt(int fd, const void* buffer, size_t count, off_t offset) override {
    return Change() ? real_.WriteAt(fd, buffer, count, offset) : Fail();
  }
  off_t Size(int fd) override { return Alive() ? real_.Size(fd) : Fail(); }
  int Sync(int fd) override { return Change() ? real_.Sync(fd) : Fail(); }
  int Lock(int fd) override { return real_.Lock(fd); }
  int Close(int fd) override { return real_.Close(fd); }
  int Rename(const std::string& from, const std::string& to) override {
    return Change() ? real_.Rename(from, to) : Fail();
  }
  int SyncFolder(const std::string& folder) override { return Change() ? real_.SyncFolder(folder) : Fail(); }

 private:
  bool Alive() const { return changes_ <= limit_; }
  bool Change() { return ++changes_ <= limit_; }
  static int Fail() {
    errno = EIO;
    return -1;
  }

  long limit_;
  long changes_ = 0;
  HostFiles& real_ = PosixHostFiles();
  ScopedHostFiles installed_;
};

class CrashTest : public StoreTest {
 protected:
  // Every name of the table with its stored record; a name listed twice fails unless allowed.
  std::map<std::string, std::string> Catalogue(bool twiceAllowed = false) const {
    std::map<std::string, std::string> records;
    for (const std::string& name : Names()) {
      if (!twiceAllowed) {
        EXPECT_EQ(records.count(name), 0u) << name << " twice";
      }
      records[name] = Stored(name);
    }
    return records;
  }

  // Runs change on the open store, dying after limit changes, for limit 0, 1, 2... until change
  // runs to its end; after each death the catalogue is reopened and check()ed.
  template <typename Prepare, typename Change, typename Check>
  void DieAtEveryChange(Prepare prepare, Change change, Check check) {
    for (long limit = 0;; ++limit) {
      SCOPED_TRACE(testing::Message() << "dies after change " << limit);
      std::filesystem::remove_all(home.host("tavro"));
      home.mkdir("tavro");
      prepare();
      Open();
      bool died;
      {
        DyingFiles dying(limit);
        change();
        died = dying.died();
      }
      Fcpquit();
      messages.clear();
      Open();
      check();
      Fcpquit();
      if (!died) break;
    }
  }
};

std::map<std::string, std::string> RecordsOf(const std::vector<std::string>& names) {
  std::map<std::string, std::string> records;
  for (std::size_t i = 0; i < names.size(); ++i) records[names[i]] = Record(names[i], std::to_string(i));
  return records;
}

const std::vector<std::string> kNames = {"G", "B", "I", "A", "E", "H", "C", "F", "D"};

TEST_F(CrashTest, AResequenceLosesNoRecord) {
  SetStoreBlockRecords(2);
  DieAtEveryChange([&] { WriteCatalogue(kNames); }, [] { FcpSeq(kOwner, kHome); },
                   [&] { EXPECT_EQ(Catalogue(), RecordsOf(kNames)); });
}

TEST_F(CrashTest, ADeleteLosesNoOtherRecord) {
  // Records close up in place, so a death in the middle of the moves leaves the record moved last
  // in two slots, both counted: a name listed twice, and nothing lost.
  SetStoreBlockRecords(2);
  DieAtEveryChange([&] { WriteCatalogue(kNames); }, [] { Fcpdel(kOwner, "B"); },
                   [&] {
                     std::map<std::string, std::string> expected = RecordsOf(kNames);
                     std::map<std::string, std::string> found = Catalogue(/*twiceAllowed=*/true);
                     if (!found.count("B")) expected.erase("B");
                     EXPECT_EQ(found, expected);
                   });
}

TEST_F(CrashTest, ABatchOfAddsLosesNoRecordAndDuplicatesNone) {
  const std::vector<std::string> batch = {"Z", "A", "Z", "M"};
  DieAtEveryChange([&] { WriteCatalogue({"K", "B"}); },
                   [&] {
                     int more = static_cast<int>(batch.size());
                     for (const std::string& name : batch) Add(name, --more);
                   },
                   [&] {
                     std::map<std::string, std::string> found = Catalogue();
                     EXPECT_EQ(found.at("K"), Record("K", "0"));
                     EXPECT_EQ(found.at("B"), Record("B", "1"));
                     for (const auto& [name, record] : found) {
                       if (name != "K" && name != "B") {
                         EXPECT_EQ(record, Record(name));
                       }
                     }
                   });
}

}  // namespace
