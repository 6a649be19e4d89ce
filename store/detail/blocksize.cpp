/*
 * Keeps one block size for the whole program; setting 0 or -5 gives 32,768 again.
 */
#include "store/detail/blocksize.h"

namespace {

constexpr int kDefaultBlockRecords = 32768;
int blockRecords = kDefaultBlockRecords;

}  // namespace

void SetStoreBlockRecords(int records) { blockRecords = records > 0 ? records : kDefaultBlockRecords; }

int StoreBlockRecords() { return blockRecords; }
