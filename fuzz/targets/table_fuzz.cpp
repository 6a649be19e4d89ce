// The sorted table on disk beside a catalogue of 300 names (compfile.tbl, and compfile.tbd with
// the changes since), as a program may find it after a fault, a crash or a planted file:
//  - mode 0: the files a writer left, with bytes of the input laid over them. No checksum holds
//    for a changed byte, so every answer must still be the catalogue's;
//  - modes 1 and 2: files made to pass every check of their headers and checksums, with entries,
//    adds and dead slots from the input (what only someone who may write the catalogue's folder
//    could plant). The answers may then be wrong, but nothing may crash, hang or read out of bounds,
//    and a listing stays in order.
// A reader opens the catalogue and lists and looks up every name.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/targets/fuzz_check.h"
#include "store/FCP.h"
#include "store/detail/derivedtable.h"
#include "store/detail/namekey.h"

namespace {

std::string home;
std::vector<std::string> names;  // in slot order
std::string table, delta;        // as the writer left them
TableStamp stamp;

std::string Read(const std::string& name) {
  std::ifstream in(home + "/" + name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void Write(const std::string& name, const std::string& bytes) {
  const std::string path = home + "/" + name;
  unlink(path.c_str());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A catalogue of 300 names, then a change by a writer, so that both files are there; the data
// and index files are never touched again, so that the stamp in the files stays theirs.
void MakeCatalogue() {
  std::string records;
  for (int i = 0; i < 300; ++i) {
    std::string name = "N" + std::to_string((i * 37) % 300);
    std::string record(30, '\0');
    record.replace(0, name.size(), name);
    record.replace(9, 3, "JPG");
    record.replace(13, 8, "01/02/03");
    records += record;
    names.push_back(name);
  }
  std::string count(4, '\0');
  count[0] = static_cast<char>(300 & 0xFF);
  count[1] = static_cast<char>(300 >> 8);
  Write("compfile.dat", records);
  Write("compfile.idx", count);
  FUZZ_CHECK(Fcpopen(0, home.c_str()) == 0);  // builds the table file
  FUZZ_CHECK(Fcpdel(0, "N5") == 0);           // leaves the delta file
  Fcpquit();
  names.erase(std::find(names.begin(), names.end(), "N5"));
  table = Read("compfile.tbl");
  delta = Read("compfile.tbd");
  FUZZ_CHECK(!table.empty() && !delta.empty());

  struct stat info {};
  FUZZ_CHECK(stat((home + "/compfile.dat").c_str(), &info) == 0);
  const std::string generation = Read("compfile.gen");
  FUZZ_CHECK(generation.size() == 16);
  stamp.count = static_cast<std::int64_t>(names.size());
  stamp.data_inode = info.st_ino;
  stamp.data_size = info.st_size;
  stamp.data_mtime_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  std::memcpy(&stamp.changes, generation.data(), 8);
  std::memcpy(&stamp.rewrites, generation.data() + 8, 8);
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t Number() { return Byte() | std::uint32_t{Byte()} << 8 | std::uint32_t{Byte()} << 16; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Entries for a made table: names like the catalogue's, slots anywhere near the count.
TableEntry EntryFrom(Input& input) {
  char name[9] = {};
  const std::string text = "N" + std::to_string(input.Number() % 400);
  std::memcpy(name, text.data(), text.size());
  const std::int32_t slot = static_cast<std::int32_t>(input.Number() % 320) - 10;
  const std::uint8_t flags = input.Byte();
  return TableEntry{flags == 0 ? 0 : RecordKey(name), slot, flags >> 7};
}

void Answer(bool mustBeRight) {
  FUZZ_CHECK(Fcpopen(0, home.c_str(), FcpAccess::Read) == 0);
  std::vector<tabform> listed(400);
  const int count = Fcplist(0, "", listed.data(), static_cast<int>(listed.size()));
  std::vector<std::string> got;
  for (int i = 0; i < count; ++i) got.emplace_back(listed[static_cast<std::size_t>(i)].picid);
  FUZZ_CHECK(std::is_sorted(got.begin(), got.end()));
  std::vector<std::string> want = names;
  std::sort(want.begin(), want.end());
  if (mustBeRight) FUZZ_CHECK(got == want);
  for (std::size_t slot = 0; slot < names.size(); ++slot) {
    recform record{};
    std::memcpy(record.picid, names[slot].data(), names[slot].size());
    const int found = Fcpget(0, &record);
    if (mustBeRight) FUZZ_CHECK(found == 0 && names[slot] == record.picid);
  }
  Fcpquit();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  home = FuzzFolder("table");
  InstallQuietMessageBoxes();
  MakeCatalogue();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (home.empty()) LLVMFuzzerInitialize(nullptr, nullptr);
  Input input(data, size);
  const int mode = input.Byte() % 3;
  if (mode == 0) {
    // Bytes laid over the writer's files: a file, an offset and the byte, again and again.
    std::string tbl = table, tbd = delta;
    while (input.more()) {
      std::string& file = input.Byte() & 1 ? tbd : tbl;
      const std::uint32_t at = input.Number() % (file.size() + 1);
      const char byte = static_cast<char>(input.Byte());
      if (at == file.size()) file.resize(file.size() / 2);  // cut short
      else file[at] = byte;
    }
    Write("compfile.tbl", tbl);
    Write("compfile.tbd", tbd);
    Answer(true);
    return 0;
  }
  std::vector<TableEntry> base, added;
  std::vector<std::int32_t> dead;
  const std::size_t baseCount = mode == 1 ? input.Byte() * 2u : 300;
  if (mode == 1) {
    for (std::size_t i = 0; i < baseCount; ++i) base.push_back(EntryFrom(input));
    std::sort(base.begin(), base.end(), EntryBefore);
  }
  TableStamp baseStamp = stamp;
  baseStamp.count = static_cast<std::int64_t>(baseCount);
  std::uint64_t basehash = 0;
  if (mode == 1) {
    basehash = WriteTableFile(home, base, baseStamp);
  } else {
    Write("compfile.tbl", table);
    MappedTable file;
    TableStamp said;
    FUZZ_CHECK(file.OpenAny(home, &said));
    basehash = file.headerhash();
  }
  // Mostly what the header's sums call for, so that the changes are read and used: as many
  // virtual slots as the count and the dead ones, adds above the base.
  for (int i = input.Byte() % 40; i > 0; --i) dead.push_back(static_cast<std::int32_t>(input.Number() % (baseCount + 40)));
  std::sort(dead.begin(), dead.end());
  dead.erase(std::unique(dead.begin(), dead.end()), dead.end());
  const std::int32_t vcount = static_cast<std::int32_t>(stamp.count + static_cast<std::int64_t>(dead.size())) +
                              (input.Byte() == 1 ? 1 : 0);
  for (int i = input.Byte() % 40; i > 0; --i) {
    TableEntry entry = EntryFrom(input);
    const std::int32_t above = std::max<std::int32_t>(vcount - static_cast<std::int32_t>(baseCount), 1);
    entry.recnum = static_cast<std::int32_t>(baseCount) + (entry.recnum + 10) % (above + 1) - (entry.unused & 1);
    entry.unused = 0;
    added.push_back(entry);
  }
  std::sort(added.begin(), added.end(), EntryBefore);
  WriteTableDelta(home, stamp, basehash, vcount, added, dead);
  Answer(false);
  return 0;
}
