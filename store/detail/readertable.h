#pragma once
// Where a program that only reads keeps the table it built, for the next program that reads the
// same catalogue: a catalogue that no writer opens (copied, restored, on a disk that cannot be
// written) then costs one build, not one per command. A reader never writes in the catalogue's
// folder: reading leaves every file there as it was, and the folder's table file stays the
// writers' alone, so that no reader can put an older table over a newer one there.
//
// The file lies in the user's cache folder ($XDG_CACHE_HOME/tavrolin, else ~/.cache/tavrolin),
// named by the device and inode of the catalogue's data file: two catalogues never share one, and
// a copy is a catalogue of its own. It is the table file's format, believed only when its stamp
// matches the catalogue as it stands, like the folder's.
//
// The folder is kept from growing without end: a kept table that no reader has used for
// kUnusedDays days (its catalogue deleted, moved or rewritten, since a rewritten data file is a new
// inode and gets a file of its own), and a half-made one that a reader killed while writing left
// for more than a day, are removed. Only names of this form, regular files of the user's own, are
// ever removed; anything else in the folder is left as it is. The look happens when a reader keeps
// a new table there (after a build from the records, which costs far more), and when a reader
// marks a table it used (at most once a day for each), never on the way of an ordinary opening.
//
// Private to the store.

#include <optional>
#include <string>

// A kept table unused this long is removed.
inline constexpr int kUnusedDays = 30;

// The host path of the cached table for the catalogue whose data file is at dataHostPath, or
// nothing when there is no cache folder that is safe to use (missing and not makeable, a link,
// another user's, or open to others' writes), or no data file. The folder is made when missing.
// *inode gets the data file's inode, which the cached table's stamp must name.
std::optional<std::string> ReaderTablePath(const std::string& dataHostPath, unsigned long long* inode);

// The same rule for another file that a reader derives from a file of the catalogue's folder
// (the index of looks, derived from compfile.db): "<kind>-<device>-<inode>.<extension>".
std::optional<std::string> ReaderCachePath(const std::string& sourceHostPath, const char* kind, const char* extension,
                                           unsigned long long* inode);

// Where a reader makes the file before renaming it over path: a name of its own process, so two
// readers never write into one file.
std::string ReaderTableMadePath(const std::string& path);

// Marks the kept table at path as used now: its modification time, when that is over a day old,
// and then looks over the folder for stale files (SweepReaderTables). Nothing when it cannot.
void NoteReaderTableUsed(const std::string& path);

// Removes the stale files of ours from the folder of the kept table at path (see above), never
// path itself. Failures are passed over: a file left is only a file left.
void SweepReaderTables(const std::string& path);
