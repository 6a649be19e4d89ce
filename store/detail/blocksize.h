#pragma once
// How many records the store reads, moves or copies with one call of the file layer. Large
// blocks are what make loading, deleting and resequencing fast; a resequence also gathers up to
// 32 blocks' worth of records in memory at a time. Tests set small blocks so that a few records
// cross every block boundary.

// Sets the block size; 0 or less restores the default (32,768 records, just under a megabyte).
void SetStoreBlockRecords(int records);

int StoreBlockRecords();
