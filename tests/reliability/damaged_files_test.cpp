// Damaged files: catalogue files and INI files as a crash, a full disk, another program or a
// careless hand may leave them. Each catalogue opens with a clear message and is left exactly as
// it was, or opens as a sound catalogue whose stored records the next add does not overwrite; each
// INI file gives sound values, and writing a key back changes that key's line and nothing else.

#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/kernel/lstr.h"
#include "platform/kernel/profile.h"
#include "shell/TAVROLIN.h"
#include "tests/reliability/reliability_fixture.h"

namespace {

std::string Count(std::int32_t count) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
  return bytes;
}

// A record whose 9 name bytes are exactly picid (shorter ones zero-padded), so that a name with
// no terminator, or with any bytes at all, can be written.
std::string RawRecord(const std::string& picid, const std::string& ext = "GIF") {
  std::string record = RecordBytes("", ext);
  record.replace(0, std::min<std::size_t>(picid.size(), 9), picid.substr(0, 9));
  return record;
}

const std::string kFcp010 = "FCP010 error reading the index file";

using DamagedCatalogue = ReliabilityTest;

TEST_F(DamagedCatalogue, OpensWithAClearMessageOrSoundAndNeverOverwritesARecord) {
  const std::string two = SlotRecords({"B", "A"});
  const std::string fresh(30, '\0');
  const std::optional<std::string> none;
  struct Case {
    const char* what;
    std::optional<std::string> data;   // nothing: no data file
    std::optional<std::string> index;  // nothing: no index file
    std::string message;               // empty: it opens
    std::vector<std::string> names;    // what it then lists
  } cases[] = {
      // The index file, from nothing to 3 bytes, beside a new data file and beside records.
      {"no index file, new data file", fresh, none, "", {}},
      {"index file of 0 bytes, new data file", fresh, "", "", {}},
      {"index file of 1 byte, empty data file", "", std::string(1, '\x02'), "", {}},
      {"index file of 3 bytes, new data file", fresh, Count(2).substr(0, 3), "", {}},
      {"no index file, records", two, none, kFcp010, {}},
      {"index file of 0 bytes, records", two, "", kFcp010, {}},
      {"index file of 1 byte, records", two, std::string(1, '\x02'), kFcp010, {}},
      {"index file of 2 bytes, records", two, Count(2).substr(0, 2), kFcp010, {}},
      {"index file of 3 bytes, records", two, Count(2).substr(0, 3), kFcp010, {}},
      {"index file of 0 bytes, one record", RecordBytes("ONLY", "JPG"), "", kFcp010, {}},
      {"index file of 0 bytes, a slot of junk", std::string(30, '\xFF'), "", kFcp010, {}},
      // Counts that cannot be true.
      {"count -1", two, Count(-1), kFcp010, {}},
      {"count INT32_MIN", two, Count(INT32_MIN), kFcp010, {}},
      {"count INT32_MAX", two, Count(INT32_MAX), kFcp010, {}},
      {"count 2^30", two, Count(1 << 30), kFcp010, {}},
      {"one more than the data file holds", two, Count(3), kFcp010, {}},
      // Data files that do not fit their count.
      {"data file shorter than the count", two.substr(0, 45), Count(2), kFcp010, {}},
      {"data file not a multiple of 30, count short of the tail", two + "tail", Count(2), "", {"A", "B"}},
      {"data file not a multiple of 30, count covering the tail", two + "tail", Count(3), kFcp010, {}},
      {"no data file, count 0", none, Count(0), "", {}},
      {"no data file, count 2", none, Count(2), kFcp010, {}},
      {"index file longer than 4 bytes", two, Count(2) + "junk", "", {"A", "B"}},
      // Names the dialogs never make.
      {"names without terminators", RawRecord("ABCDEFGHI") + RawRecord(std::string(9, 'Z')) + RecordBytes("OK", "1"),
       Count(3), "", {"BADREC", "BADREC", "OK"}},
      {"an empty name", RawRecord("") + RecordBytes("OK", "1"), Count(2), "", {"BADREC", "OK"}},
      {"non-ASCII bytes in names", RawRecord("\xC9T\xC9") + RawRecord("\xFF") + RecordBytes("Z", "1"), Count(3), "",
       {"Z", "\xC9T\xC9", "\xFF"}},
      {"control bytes in names", RawRecord("A\nB") + RawRecord("\t") + RawRecord("\x01\x7F"), Count(3), "",
       {"\x01\x7F", "\t", "A\nB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(cat);
    std::filesystem::create_directories(cat);
    if (c.data) home.write("cat/compfile.dat", *c.data);
    if (c.index) home.write("cat/compfile.idx", *c.index);
    messages.clear();
    const int opened = Fcpopen(0, cat.c_str());
    if (!c.message.empty()) {
      EXPECT_EQ(opened, 1);
      EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message});
      Fcpquit();
      EXPECT_EQ(home.exists("cat/compfile.idx"), c.index.has_value()) << "no index file is made";
      if (c.index) {
        EXPECT_EQ(home.read("cat/compfile.idx"), *c.index) << "the index file is left as it was";
      }
      if (c.data) {
        EXPECT_EQ(home.read("cat/compfile.dat"), *c.data) << "the data file is left as it was";
      }
      continue;
    }
    ASSERT_EQ(opened, 0) << ::testing::PrintToString(messages.texts());
    EXPECT_TRUE(messages.calls().empty());
    std::vector<tabform> slots(16);
    const int listed = Fcplist(0, "", slots.data(), 16);
    std::vector<std::string> names;
    for (int i = 0; i < listed; ++i) names.emplace_back(slots[static_cast<std::size_t>(i)].picid);
    EXPECT_EQ(names, c.names);

    // Every counted record finds its own bytes, and the next add lands behind them.
    const std::int32_t count = Fcpcount();
    const std::string before = home.read("cat/compfile.dat");
    for (const std::string& name : names) {
      recform record{};
      std::strncpy(record.picid, name.c_str(), 8);
      EXPECT_EQ(Fcpget(0, &record), 0) << name;
    }
    recform added;
    std::memcpy(&added, RecordBytes("NEWREC", "PNG").data(), sizeof added);
    EXPECT_EQ(Fcpadd(0, &added, 0), 0);
    Fcpquit();
    const std::string after = home.read("cat/compfile.dat");
    EXPECT_EQ(after.substr(0, static_cast<std::size_t>(count) * 30), before.substr(0, static_cast<std::size_t>(count) * 30))
        << "no stored record is overwritten";
    EXPECT_EQ(after.substr(static_cast<std::size_t>(count) * 30, 30), RecordBytes("NEWREC", "PNG"));
    EXPECT_EQ(home.read("cat/compfile.idx").substr(0, 4), Count(count + 1));
    messages.clear();
    ASSERT_EQ(Fcpopen(0, cat.c_str()), 0);
    EXPECT_EQ(Fcpcount(), count + 1);
    Fcpquit();
  }
}

// The two INI files with damage of every kind. Each case is read by StartUp, then "dir" is
// written back and read again.
class DamagedIni : public ReliabilityTest {
 protected:
  void TearDown() override {
    ReliabilityTest::TearDown();
    hwnd = 0;
  }
};

TEST_F(DamagedIni, GivesSoundValuesAndAWriteChangesOnlyItsLine) {
  const std::string junk = std::string("\x00\xFF\xFE[\x01=\x02\n\x7F\x80", 10) + "=x\n";
  const std::string longLine(100000, 'L');
  struct Case {
    const char* what;
    std::string homeIni;
    std::string drive, dir, name, ext, help;  // what StartUp reads
  } cases[] = {
      {"binary junk around the section", junk + "[TavroLin]\ndrive=D:\ndir=\\pics\\\n" + junk, "D:", "\\pics\\", "*",
       ".*", "zekhelp.hlp"},
      {"a zero byte inside a value", std::string("[TavroLin]\nfname=AB\0CD\n", 24), "C:", "\\tavro\\", "AB", ".*",
       "zekhelp.hlp"},
      {"very long lines", "[TavroLin]\n" + longLine + "\nfname=" + longLine + "\next=" + longLine + "\n", "C:",
       "\\tavro\\", "LLLLLLLL", "LLLL", "zekhelp.hlp"},
      {"a long section name", "[" + longLine + "]\nfname=NO\n[TavroLin]\nfname=YES\n", "C:", "\\tavro\\", "YES", ".*",
       "zekhelp.hlp"},
      {"no final newline", "[TavroLin]\ndrive=E:\next=.GIF", "E:", "\\tavro\\", "*", ".GIF", "zekhelp.hlp"},
      {"duplicate sections and keys: the first counts",
       "[TavroLin]\nfname=ONE\nfname=TWO\n[Other]\nfname=NO\n[TavroLin]\nfname=THREE\next=.PNG\n", "C:", "\\tavro\\",
       "ONE", ".*", "zekhelp.hlp"},
      {"CRLF line ends", "[TavroLin]\r\ndrive=F:\r\nhlpfile=guide.hlp\r\n", "F:", "\\tavro\\", "*", ".*", "guide.hlp"},
      {"a last line ending in a lone CR", "[TavroLin]\r\ndrive=G:\r", "G:", "\\tavro\\", "*", ".*", "zekhelp.hlp"},
      {"a lone CR inside a line", "[TavroLin]\r\nfname=A\rB\r\n", "C:", "\\tavro\\", "A\rB", ".*", "zekhelp.hlp"},
      {"keys without values and values without keys", "[TavroLin]\ndrive\n=D:\nfname=\n", "C:", "\\tavro\\", "", ".*",
       "zekhelp.hlp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    home.write(".config/tavrolin/TAVROLIN.INI", "[TavroLin]\nhomedir=" + cat + "\n");
    home.write("cat/TAVRO.INI", c.homeIni);
    messages.clear();
    ASSERT_EQ(StartUp(), 0) << ::testing::PrintToString(messages.texts());
    EXPECT_TRUE(messages.calls().empty());
    EXPECT_EQ(std::string(Homedir), cat);
    EXPECT_EQ(std::string(dfault.drive), c.drive);
    EXPECT_EQ(std::string(dfault.dir), c.dir);
    EXPECT_EQ(std::string(dfault.name), c.name);
    EXPECT_EQ(std::string(dfault.ext), c.ext);
    EXPECT_EQ(std::string(hlp_filename), cat + "\\" + c.help);
    Fcpquit();

    // The folder goes back into the damaged file: the value is read back, and every other line
    // keeps its bytes.
    lstrcpyn(dfault.dir, "\\new\\");
    StoreProf();
    const std::string written = home.read("cat/TAVRO.INI");
    char dir[kPathWidth];
    GetPrivateProfileString(szAppName, "dir", "", dir, sizeof dir, Inifile);
    EXPECT_STREQ(dir, "\\new\\");
    std::string withoutDir = written;
    const std::size_t at = withoutDir.find("dir=\\new\\");
    ASSERT_NE(at, std::string::npos);
    withoutDir.erase(at, std::strlen("dir=\\new\\"));
    std::string original = c.homeIni;
    const std::size_t old = original.find("dir=" + c.dir);
    if (c.dir != "\\tavro\\" && old != std::string::npos) original.erase(old, 4 + c.dir.size());
    // A new key brings its own line end, and a last line without one gets one.
    auto strip = [](std::string text) {
      std::string kept;
      for (char ch : text) {
        if (ch != '\n' && ch != '\r') kept += ch;
      }
      return kept;
    };
    EXPECT_EQ(strip(withoutDir), strip(original)) << "only the dir line changed";
  }
}

}  // namespace
