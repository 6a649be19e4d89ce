#pragma once
// The index of the catalogue's looks (perceptual fingerprints) kept as a file, so that a
// look-alike question at millions of pictures reads a few thousand places of one file
// (pictures/lookalike_index.h) instead of making thousands of look-ups in compfile.db's indexes.
//
// The file is derived, like the table file of the 8.3 names: nothing needs it, and a question
// that finds none it can believe is answered by compfile.db's own indexes, as before. A writer's
// lies beside the store ("compfile.lks"); a reader, which never writes in the catalogue's folder,
// keeps its own in the user's cache folder by the rule of the readers' table (readertable.h).
//
// Its header names the state of compfile.db that it holds every look of: the store's log of
// looks by its id, and a mark of that log by its number and token (store/detail/companion.h). It
// is believed only while the log is whole and holds that very mark, which a replaced store, an
// older copy of this one put back, or one changed by a program that does not log never does. A
// question then reads the looks logged after the mark (few: the file is made again when they
// are many) beside the file's, and every look found is only a candidate, confirmed by the rows
// that hold it: a picture deleted since the file was made is simply not found, so deleting needs
// no new file. Each part of the file has a checksum, checked as a question reads it; a question
// that meets a damaged part is answered by the store's indexes, and the file is made again.
//
// A file is written whole beside its place and renamed onto it, so a crash leaves the old file
// or none. Since a file is believed only for the state it names, two programs that put files
// there one after the other need no lock between them: the one left is sound either way.
//
// Private to the store.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/picture_keys.h"

namespace companion {
class Store;
}

namespace lookfile {

// Made again when this many looks or more are logged after the file's mark.
inline constexpr std::size_t kRewriteAfter = 8192;
// A store smaller than this (about 80,000 pictures) has no file made for a command's questions
// alone: its own indexes answer within a few milliseconds.
inline constexpr std::int64_t kLargeStoreBytes = std::int64_t{32} << 20;

// The file beside the store at storeHost.
std::string BesidePath(const std::string& storeHost);

// The looks within max_distance bits of a turn of query, as the file and the looks logged after
// its mark tell, in order of value: candidates, to be confirmed by the rows that hold them.
// Nothing when no file covers the store as it stands or a part of it read was damaged.
std::optional<std::vector<std::uint64_t>> NearbyLooks(companion::Store& store, const std::string& storeHost,
                                                      const fullcat::LookalikeQuery& query, int max_distance);

// Puts a new file in place (a writer's beside the store, a reader's in the cache folder) when
// this program asked look-alike questions (NearbyLooks) since the last Refresh, or force, and
// one is wanted: when the looks logged after the mark of the file that covers the store are
// kRewriteAfter or more (made from that file's looks and them), or when none covers it and the
// store has kLargeStoreBytes or more, or force (made from every look of the store). Quiet: a
// file that cannot be made is no failure, the store's indexes answer. True when a file covers
// the store afterwards.
bool Refresh(companion::Store& store, const std::string& storeHost, bool writer, bool force = false);

}  // namespace lookfile
