#pragma once
// The catalogue's own files, below the table: their names in the home folder, how they are opened
// (only as plain files) or made, and what the index file's count and a new data file look like.
// Each failure is the number of the message that tells it (store_status.h).
//
// Private to the store.

#include <cstdint>
#include <string>

#include "platform/kernel/fileio.h"
#include "store/detail/filehandle.h"
#include "store/detail/nametable.h"
#include "store/detail/slotio.h"

// The name of a catalogue file in homedir. Paths are strings, not 80-character buffers: a home
// folder of any length that the host accepts gives every file its full name.
inline std::string CatalogueFile(const std::string& homedir, const char* name) { return homedir + "\\" + name; }

// The folder the catalogue's files lie in, as a path the kernel can open.
inline std::string FolderPath(const std::string& home) { return home.empty() ? std::string("\\") : home; }

// Enters the first count records of data into entries, slot i as entry i, reading front to back
// in blocks. Returns 0 or the message to show; a data file that ends before count records means
// that the count cannot be trusted.
UINT LoadEntries(HFILE data, TableEntry* entries, std::int32_t count);

// Whether the data file is what a new catalogue has: nothing, or the one slot of zero bytes that
// opening gives a new data file (Yes); anything else may be records (No).
Reach DataFileIsNew(HFILE data);

// Reads the count from the index file and settles whether it can be trusted: a count that is
// negative, beyond what the data file's positions can reach, or larger than the number of
// records in the data file would make the next add overwrite a stored record, so opening
// refuses it. A new catalogue's short index file is written as a count of 0 when mayWrite.
// Returns 0 or the message to show.
UINT ReadCount(HFILE index, HFILE data, bool mayWrite, std::int32_t* count);

// Whether anything of that name is there at all (a link too, whatever it names), whether or not
// it can be opened.
bool FileExists(const std::string& path);

// The data and index files are opened only as plain files, never through a link and never
// waiting on a FIFO: a link would let a writer overwrite what it names, or make a catalogue
// outside the home (a catalogue kept elsewhere is reached by pointing homedir there). Anything
// but a plain file is refused with a message naming it; errno says what else went wrong.
inline bool NotAPlainFile(int error) { return error == ELOOP || error == EISDIR || error == EINVAL; }
inline FileHandle OpenCatalogueFile(const std::string& path, int mode) { return FileHandle(_lopenregular(path.c_str(), mode)); }

// Creates path holding bytes, only where nothing of that name is, and opens it for reading and
// writing at its start. The write is not checked: what it failed to write shows when it is read.
FileHandle CreateAndOpen(const std::string& path, const void* bytes, UINT size);

// Opens path for reading and writing; when that fails because there is no such file, creates it
// holding bytes. A file that is there but would not open is never created anew, for creating
// empties it: a passing failure must not cost the catalogue.
FileHandle OpenOrCreate(const std::string& path, const void* bytes, UINT size);
