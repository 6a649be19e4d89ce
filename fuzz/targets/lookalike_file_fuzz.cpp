// The file of the look-alike index (pictures/lookalike_index.h) opened and asked, as a question of
// the catalogue asks it. The first byte picks what the rest is:
//  - 0: the whole file;
//  - 1: bytes laid over a sound file (at an offset that the next two bytes give). A file that
//       opens and answers must answer as the sound file does: damage is refused or found by the
//       checksums, never believed;
//  - 2: bytes laid over the arrays of a sound file, whose checksums are then made to hold (what
//       only someone who may write the folder could plant). The answers may then be wrong, but
//       nothing may crash, hang or read outside the file.

#include <xxhash.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/targets/fuzz_check.h"
#include "pictures/lookalike_index.h"

namespace {

using pictures::LookalikeIndex;

std::string folder;
std::string sound;                       // the sound file's bytes
std::vector<std::uint64_t> queries;      // near some of its looks, and far from all
std::vector<std::optional<std::vector<std::uint64_t>>> answers;  // the sound file's
std::vector<std::uint64_t> sound_all;    // every fingerprint of the sound file
std::size_t arrays_end = 0;              // where the sound file's arrays end

std::optional<std::vector<std::uint64_t>> Ask(const LookalikeIndex& index, std::uint64_t query) {
  const std::uint64_t turns[] = {query, ~query, query ^ 0xF0F0, query >> 3};
  return index.NearFingerprints(turns, 8);
}

void MakeSound() {
  folder = FuzzFolder("lookalike_file_fuzz");
  std::mt19937_64 random(11);
  std::vector<std::uint64_t> looks;
  for (int i = 0; i < 600; ++i) looks.push_back(random());
  for (int i = 0; i < 600; i += 50) queries.push_back(looks[static_cast<std::size_t>(i)] ^ 0x1001);
  queries.push_back(random());
  std::vector<std::uint32_t> ids(looks.size());
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::uint32_t>(i);
  const LookalikeIndex index(looks, ids);
  LookalikeIndex::Label label{};
  label[0] = 'F';
  FUZZ_CHECK(index.Save(folder + "/sound.lks", label));
  std::ifstream in(folder + "/sound.lks", std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  sound = all.str();
  const auto opened = LookalikeIndex::Open(folder + "/sound.lks");
  FUZZ_CHECK(opened.has_value());
  for (const std::uint64_t query : queries) answers.push_back(Ask(*opened, query));
  sound_all = *opened->Fingerprints();
  // The layout that Open reads: three keys of 21 or 22 bits, each with its starts, fingerprints
  // and ids at multiples of 64 from byte 256; the sums of each 512 bytes follow.
  std::uint64_t shifts[3];
  for (int t = 0; t < 3; ++t) std::memcpy(&shifts[t], sound.data() + 128 + 16 * t + 12, 4), shifts[t] &= 0xFFFFFFFF;
  std::size_t at = 256;
  for (int t = 0; t < 3; ++t) {
    const int bits = t == 0 ? 22 : 21;
    const std::size_t sizes[3] = {((std::size_t{1} << (bits - shifts[t])) + 1) * 4, looks.size() * 8, looks.size() * 4};
    for (const std::size_t size : sizes) at = (at + 63) / 64 * 64 + size;
  }
  arrays_end = at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (folder.empty()) MakeSound();
  if (size < 1) return 0;
  const int mode = data[0] % 3;
  std::string bytes;
  if (mode == 0) {
    bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  } else {
    if (size < 3) return 0;
    bytes = sound;
    const std::size_t first = mode == 1 ? 0 : 256;
    const std::size_t end = mode == 1 ? bytes.size() : arrays_end;
    const std::size_t offset = first + (std::size_t{data[1]} << 8 | data[2]) * 7 % (end - first);
    const std::size_t n = std::min(size - 3, end - offset);
    std::memcpy(bytes.data() + offset, data + 3, n);
    if (mode == 2) {
      // Checksums that hold for the planted arrays.
      const std::size_t sums_at = (arrays_end + 63) / 64 * 64;
      for (std::size_t part = 0; 256 + part * 512 < arrays_end; ++part) {
        const std::size_t begin = 256 + part * 512;
        const std::uint64_t sum = XXH3_64bits(bytes.data() + begin, std::min<std::size_t>(512, arrays_end - begin));
        std::memcpy(bytes.data() + sums_at + part * 8, &sum, 8);
      }
    }
  }
  const std::string path = folder + "/asked.lks";
  PlaceFile(path, bytes);
  LookalikeIndex::Label label{};
  const auto index = LookalikeIndex::Open(path, &label);
  if (!index) return 0;
  for (std::size_t q = 0; q < queries.size(); ++q) {
    const auto answer = Ask(*index, queries[q]);
    if (mode == 1 && answer) FUZZ_CHECK(answer == answers[q]);
    index->Find(queries[q], 1 + static_cast<int>(queries[q] % 11));
  }
  const auto all = index->Fingerprints();
  if (all) FUZZ_CHECK(all->size() == index->size());
  if (mode == 1 && all) FUZZ_CHECK(*all == sound_all);
  return 0;
}
