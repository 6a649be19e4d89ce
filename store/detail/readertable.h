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
// Private to the store.

#include <optional>
#include <string>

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
