// The store opened on arbitrary catalogue files, then worked on: adds alone and in batches,
// lookups, listings, deletes and resequences, driven by the input. The catalogue is either
// refused with one message and left exactly as it was, or it opens and then behaves like a plain
// list of records in slot order: every file byte afterwards is what that list says.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/targets/fuzz_check.h"
#include "platform/kernel/hostfiles.h"
#include "store/FCP.h"
#include "store/detail/blocksize.h"
#include "tests/support/unflushed_files.h"

namespace {

std::string home;

std::string Read(const std::string& name) {
  std::ifstream in(home + "/" + name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool Exists(const std::string& name) { return access((home + "/" + name).c_str(), F_OK) == 0; }

void Write(const std::string& name, const std::optional<std::string>& bytes) { PlaceFile(home + "/" + name, bytes); }

// Lowest byte first: 258 becomes 02 01 00 00.
std::string CountBytes(std::int32_t count) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
  return bytes;
}

// The name a record is entered under.
std::string EntryName(const std::string& record) {
  // The name field is 9 bytes, so a length of 9 means it has no terminator. Such records and those
  // with an empty name all go by the one name BADREC.
  const std::size_t length = strnlen(record.data(), 9);
  if (length == 0 || length > 8) return "BADREC";
  return record.substr(0, length);
}

// Each replace puts in as many bytes as it takes out, so the record stays 30 bytes long and the
// zeros between the fields end their texts. The name must have at most 8 characters to leave its
// terminator.
std::string NewRecord(const std::string& name) {
  std::string record(30, '\0');
  record.replace(0, name.size(), name);
  record.replace(9, 2, "FZ");
  record.replace(13, 8, "01/02/03");
  return record;
}

// Reads the input front to back; past its end every byte is 0.
class Input {
 public:
  // Keeps the pointer without copying, so data must outlive the object.
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Bytes(std::size_t count) {
    std::string bytes;
    while (count-- > 0) bytes += static_cast<char>(Byte());
    return bytes;
  }
  std::string Rest() {
    std::string rest(reinterpret_cast<const char*>(data_) + std::min(at_, size_), size_ - std::min(at_, size_));
    at_ = size_;
    return rest;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The catalogue as it must stand: its records in slot order.
struct Model {
  std::vector<std::string> slots;

  // An opened file may hold one name several times; the lowest slot wins, and lookups and deletes
  // are checked against that record.
  std::ptrdiff_t Find(const std::string& name) const {
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (EntryName(slots[i]) == name) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
  }
  std::vector<std::string> Sorted() const {
    std::vector<std::string> names;
    for (const std::string& slot : slots) names.push_back(EntryName(slot));
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Few names are possible, so adds often meet a name already there. Byte 5 gives "F"; byte 200
// gives "F2", as 200 % 13 is 5 and 200 % 3 is 2.
std::string NameFrom(std::uint8_t byte) {
  std::string name(1, static_cast<char>('A' + byte % 13));
  if (byte >= 128) name += static_cast<char>('0' + byte % 3);
  return name;
}

// An even byte picks a record that exists: 6 with two slots gives 3 % 2, the second slot. An odd
// byte, or an empty model, gives a name that may be absent.
std::string NameFor(std::uint8_t byte, const Model& model) {
  if (byte % 2 == 0 && !model.slots.empty()) return EntryName(model.slots[byte / 2 % model.slots.size()]);
  return NameFrom(byte);
}

void ExpectListing(const Model& model) {
  // One row more than the model holds, so that a surplus record would show up in the listing.
  std::vector<tabform> out(model.slots.size() + 1);
  const int listed = Fcplist(0, "", out.data(), static_cast<int>(out.size()));
  std::vector<std::string> names;
  for (int i = 0; i < listed; ++i) names.emplace_back(out[static_cast<std::size_t>(i)].picid);
  FUZZ_CHECK(names == model.Sorted());
  FUZZ_CHECK(Fcpcount() == static_cast<std::int32_t>(model.slots.size()));
}

void ExpectFound(const std::string& name, const Model& model) {
  // Zeroed first, because strncpy adds no terminator after a name of 8 characters.
  recform record{};
  std::strncpy(record.picid, name.c_str(), 8);
  const int result = Fcpget(0, &record);
  const std::ptrdiff_t at = model.Find(name);
  if (at < 0) {
    FUZZ_CHECK(result != 0);
    return;
  }
  FUZZ_CHECK(result == 0);
  FUZZ_CHECK(std::memcmp(&record, model.slots[static_cast<std::size_t>(at)].data(), sizeof record) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  home = FuzzFolder("store");
  InstallQuietMessageBoxes();
  // Static, because its address is handed over and the object must outlive this call.
  static UnflushedFiles files;
  SetHostFiles(&files);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (home.empty()) LLVMFuzzerInitialize(nullptr, nullptr);
  Input input(data, size);
  const std::uint8_t mode = input.Byte();
  const int operations = input.Byte() % 12;
  // Two bytes for each step, a kind and an argument, taken before the rest of the input becomes
  // the data file.
  const std::string steps = input.Bytes(2 * static_cast<std::size_t>(operations));
  // The mode byte holds the index kind in bits 0 to 2, the missing data file in bit 3 and the
  // block choice in bits 4 and 5. 0x1D gives kind 5, no data file and blocks[1], which is 2.
  const int indexKind = mode & 7;
  const bool noData = (mode >> 3) & 1;
  const int blocks[] = {1, 2, 3, 0};
  SetStoreBlockRecords(blocks[(mode >> 4) & 3]);
  const std::string rawIndex = input.Bytes(indexKind == 4 || indexKind == 7 ? 4 : indexKind == 2 ? 2 : indexKind == 3 ? 3 : 0);
  const std::string dataBytes = input.Rest();
  // A partial record at the end is not counted: 95 bytes make 3 slots.
  const auto slotsInData = static_cast<std::int32_t>(dataBytes.size() / 30);

  std::optional<std::string> index;
  // The index is absent, empty, cut short at 2 or 3 bytes, an arbitrary count, the exact count,
  // one less than that (but not below 0), or an arbitrary count with bytes after it.
  switch (indexKind) {
    case 0: break;
    case 1: index = ""; break;
    case 5: index = CountBytes(slotsInData); break;
    case 6: index = CountBytes(std::max(0, slotsInData - 1)); break;
    case 7: index = rawIndex + "junk"; break;
    default: index = rawIndex; break;
  }
  const std::optional<std::string> dataFile = noData ? std::nullopt : std::optional<std::string>(dataBytes);
  Write("compfile.idx", index);
  Write("compfile.dat", dataFile);
  // Files left by an earlier input would make this run depend on it.
  Write("compfile.tmp", std::nullopt);
  Write("compfile.new", std::nullopt);

  const long shownBefore = QuietMessageBoxes();
  if (Fcpopen(0, home.c_str()) != 0) {
    Fcpquit();
    FUZZ_CHECK(QuietMessageBoxes() == shownBefore + 1);
    // A catalogue that claims exactly what its data file holds always opens.
    FUZZ_CHECK(!(indexKind == 5 && !noData));
    FUZZ_CHECK(Exists("compfile.idx") == index.has_value());
    if (index) FUZZ_CHECK(Read("compfile.idx") == *index);
    if (dataFile) FUZZ_CHECK(Read("compfile.dat") == *dataFile);
    return 0;
  }
  FUZZ_CHECK(QuietMessageBoxes() == shownBefore);

  // Starts from the slots the store counts, not from all the input's bytes: with 95 bytes and a
  // count of 2, the third record stays out of the model.
  Model model;
  {
    const std::string opened = Read("compfile.dat");
    for (std::int32_t slot = 0; slot < Fcpcount(); ++slot) {
      // Checked before the substr, which would otherwise give a short record or throw.
      FUZZ_CHECK(static_cast<std::size_t>(slot + 1) * 30 <= opened.size());
      model.slots.push_back(opened.substr(static_cast<std::size_t>(slot) * 30, 30));
    }
  }
  ExpectListing(model);

  for (int step = 0; step < operations; ++step) {
    const auto kind = static_cast<std::uint8_t>(steps[static_cast<std::size_t>(2 * step)]);
    const auto argument = static_cast<std::uint8_t>(steps[static_cast<std::size_t>(2 * step + 1)]);
    switch (kind % 6) {
      case 0:
      case 1: {  // a batch of one to three adds
        const int adds = kind % 6 == 0 ? 1 : 1 + argument % 3;
        for (int i = 0; i < adds; ++i) {
          // The cast wraps the sum to a byte: argument 250 gives 250, then 31, then 68.
          const std::string name = NameFrom(static_cast<std::uint8_t>(argument + 37 * i));
          recform record;
          std::memcpy(&record, NewRecord(name).data(), sizeof record);
          // The last argument is the number of adds still to come, so a batch of three passes 2, 1
          // and 0. A refused duplicate still takes its place in this countdown.
          const int result = Fcpadd(0, &record, adds - 1 - i);
          FUZZ_CHECK(result == (model.Find(name) >= 0 ? 1 : 0));
          // Updated within the batch, so a later add of the same name is expected to return 1 even
          // before the batch ends.
          if (result == 0) model.slots.push_back(NewRecord(name));
        }
        break;
      }
      case 2: ExpectFound(NameFor(argument, model), model); break;
      case 3: ExpectListing(model); break;
      case 4: {
        const std::string name = NameFor(argument, model);
        const std::ptrdiff_t at = model.Find(name);
        FUZZ_CHECK(Fcpdel(0, name.c_str()) == (at >= 0 ? 0 : 1));
        // Removes only the first record of that name and moves later ones down a slot, as the
        // files must show at the end.
        if (at >= 0) model.slots.erase(model.slots.begin() + at);
        break;
      }
      case 5: {
        const int result = FcpSeq(0, home.c_str());
        FUZZ_CHECK(result == (model.slots.empty() ? 0 : 1));
        // The resequenced catalogue is closed and opened again, so the steps that follow work on
        // what was written to the files.
        Fcpquit();
        FUZZ_CHECK(Fcpopen(0, home.c_str()) == 0);
        // Stable, so records that share a name, BADREC included, must keep their slot order.
        std::stable_sort(model.slots.begin(), model.slots.end(),
                         [](const std::string& a, const std::string& b) { return EntryName(a) < EntryName(b); });
        break;
      }
    }
  }
  ExpectListing(model);
  // Closed before the files are read, so the checks below see their final state.
  Fcpquit();
  FUZZ_CHECK(QuietMessageBoxes() == shownBefore);

  // The files say exactly what the model says.
  const std::string indexAfter = Read("compfile.idx");
  // Only the count is compared, and below only the slots it covers; bytes after them are left
  // unchecked.
  FUZZ_CHECK(indexAfter.substr(0, 4) == CountBytes(static_cast<std::int32_t>(model.slots.size())));
  const std::string dataAfter = Read("compfile.dat");
  for (std::size_t slot = 0; slot < model.slots.size(); ++slot) {
    FUZZ_CHECK(dataAfter.size() >= (slot + 1) * 30);
    FUZZ_CHECK(dataAfter.compare(slot * 30, 30, model.slots[slot]) == 0);
  }
  SetStoreBlockRecords(0);
  return 0;
}
