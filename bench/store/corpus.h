#pragma once
// The catalogues that the store's benchmarks work on: size records with distinct pseudo-random
// 8-character names, as the data file holds them after adding (random order) and after a
// resequence (name order), and the same records in a SQLite database keyed by the name. Each
// corpus is built once in a folder of its own under BenchRoot() and kept for later runs.

#include <cstdint>
#include <string>

// The benchmarks' folder: $TAVROLIN_BENCH_DIR, or /tmp/tavrolin-bench.
std::string BenchRoot();

// The name of record number i: 8 characters from 0-9 and A-Z, different for every i. Names of
// numbers from a corpus's size on are not in that corpus.
std::string NameOf(std::int64_t i);

// The 30 bytes of the record of name.
std::string RecordOf(const std::string& name);

struct Corpus {
  std::int32_t size = 0;
  std::string folder;      // BenchRoot()/size
  std::string addedData;   // data file with record i in slot i
  std::string sortedData;  // the same records in name order
  std::string index;       // the index file counting them
  std::string database;    // SQLite database with the same records
};

// The corpus of size records, built when missing.
const Corpus& CorpusOf(std::int32_t size);

// Copies a file, replacing to, and flushes the copy to disk.
void CopyFile(const std::string& from, const std::string& to);
