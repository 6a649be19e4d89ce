/*
 * Generates a catalogue of 30-byte records on disk and hands out the paths of its files. CorpusOf
 * fills in the paths and starts Build only when the folder holds no "complete" file. Build derives
 * each record from its number through NameOf and RecordOf, so a given size yields the same records
 * on every build.
 */
#include "bench/store/corpus.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "bench/store/sqlite_catalogue.h"

namespace fs = std::filesystem;

namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::uint64_t kNames = 2821109907456ULL;  // 36^8
// Coprime with 36^8 (neither even nor a multiple of 3), so i -> i * kStep mod 36^8 never repeats.
constexpr std::uint64_t kStep = 1234567891ULL;

void WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void Build(Corpus& corpus) {
  std::fprintf(stderr, "building the corpus of %d records in %s\n", corpus.size, corpus.folder.c_str());
  fs::create_directories(corpus.folder);
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(corpus.size));
  std::string added;
  added.reserve(static_cast<std::size_t>(corpus.size) * 30);
  for (std::int32_t i = 0; i < corpus.size; ++i) {
    names.push_back(NameOf(i));
    added += RecordOf(names.back());
  }
  WriteWhole(corpus.addedData, added);
  added = std::string();
  std::sort(names.begin(), names.end());
  std::string sorted;
  sorted.reserve(static_cast<std::size_t>(corpus.size) * 30);
  for (const std::string& name : names) sorted += RecordOf(name);
  WriteWhole(corpus.sortedData, sorted);
  sorted = std::string();
  const auto count = static_cast<std::uint32_t>(corpus.size);
  // Low byte first, whatever the machine's byte order: 1,000,000 is 0x000F4240 and becomes 40 42
  // 0F 00.
  const char index[4] = {static_cast<char>(count), static_cast<char>(count >> 8), static_cast<char>(count >> 16),
                         static_cast<char>(count >> 24)};
  WriteWhole(corpus.index, std::string(index, 4));

  // An interrupted build can leave a database behind, and CreateTable would exit on the table
  // already in it.
  fs::remove(corpus.database);
  {
    SqliteCatalogue db(corpus.database);
    db.CreateTable();
    db.Begin();
    for (const std::string& name : names) {
      recform record;
      std::memcpy(&record, RecordOf(name).data(), sizeof record);
      db.Insert(record);
    }
    db.Commit();
    // Moves the log's pages into the main database file, so that a copy of that file alone holds
    // the records.
    db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  // Written last, so that a build stopped midway leaves no mark and is done again.
  WriteWhole(corpus.folder + "/complete", "");
}

}  // namespace

std::string BenchRoot() {
  const char* root = std::getenv("TAVROLIN_BENCH_DIR");
  return root && *root ? root : "/tmp/tavrolin-bench";
}

// The product needs 128 bits, since wrapping at 2^64 would break the step's promise of no repeats,
// which holds for i from 0 to 36^8 - 1. Digits are filled from the right: i = 0 gives 987654321,
// which becomes 00GC0UY9.
std::string NameOf(std::int64_t i) {
  std::uint64_t value = static_cast<std::uint64_t>(
      (static_cast<unsigned __int128>(static_cast<std::uint64_t>(i)) * kStep + 987654321) % kNames);
  std::string name(8, '0');
  for (int at = 7; at >= 0; --at, value /= 36) name[static_cast<std::size_t>(at)] = kDigits[value % 36];
  return name;
}

// Bytes 0-7 hold the name, 9-11 the extension and 13-20 the date; the zeros left at 8, 12 and 21
// end these texts.
std::string RecordOf(const std::string& name) {
  std::string record(30, '\0');
  name.copy(record.data(), 8);
  std::memcpy(record.data() + 9, "JPG", 3);
  std::memcpy(record.data() + 13, "12/21/26", 8);
  return record;
}

// Entries are never erased from the map, so a returned reference stays valid through later calls.
const Corpus& CorpusOf(std::int32_t size) {
  static std::map<std::int32_t, std::unique_ptr<Corpus>> corpora;
  std::unique_ptr<Corpus>& corpus = corpora[size];
  if (!corpus) {
    corpus = std::make_unique<Corpus>();
    corpus->size = size;
    corpus->folder = BenchRoot() + "/" + std::to_string(size);
    corpus->addedData = corpus->folder + "/added.dat";
    corpus->sortedData = corpus->folder + "/sorted.dat";
    corpus->index = corpus->folder + "/compfile.idx";
    corpus->database = corpus->folder + "/catalogue.db";
    if (!fs::exists(corpus->folder + "/complete")) Build(*corpus);
  }
  return *corpus;
}

void CopyFile(const std::string& from, const std::string& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  // On disk before anything is timed, so that a flush in a timed job writes only that job's bytes.
  int fd = ::open(to.c_str(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}
