#pragma once
// The thumbnails of catalogued pictures: a small JPEG of each (about 4 KB at 128 pixels on the long
// side), in the SQLite database "compthmb.db" beside the catalogue, so that the catalogue's own
// files stay small and a picture can be shown when its card is gone. A thumbnail is kept by the
// content it shows (the fingerprint's size and hash), not by a name: every name catalogued for the
// same bytes shows it, and a name's several pictures each show their own. Once a delete has
// committed, the thumbnails of the content that no catalogued picture holds any more are removed
// (Drop); one left behind (a delete whose drop failed, or an older program's) is never shown, since
// a thumbnail is only ever looked up by the content of a catalogued picture.
//
// The file keeps the promises of the catalogue's other files: it is reached through the companion
// store's VFS (the kernel's file calls with their fault hooks, a checksum on every page), a
// symbolic link, folder or other non-file in its place is refused, and each batch of thumbnails is
// one transaction with a full sync, so that a kill leaves either the whole batch or none of it, and
// never a thumbnail cut short taken as whole.
//
// Thumbnails are optional: a catalogue without the file shows none, and a program may keep none
// for a large archive (SetKeeping below; tavrolin-cli add --no-thumbnails). A
// thumbnail that cannot be written is not an error of the add it belongs to: the entry is
// catalogued all the same, and only its thumbnail is missing.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "names/fingerprint.h"

struct sqlite3;

namespace thumbs {

// The long side of a kept thumbnail, in pixels (a JPEG of quality 80: 3 to 4 KB for a photograph).
inline constexpr int kThumbnailSide = 128;
// A thumbnail larger than this is not kept (a thumbnail of that side is far smaller).
inline constexpr std::size_t kMostThumbnailBytes = 64 * 1024;

struct Thumbnail {
  names::Fingerprint of;           // the content it shows
  std::vector<std::uint8_t> jpeg;  // a JPEG file's bytes
};

class ThumbnailFile {
 public:
  ThumbnailFile() = default;
  ~ThumbnailFile();
  ThumbnailFile(const ThumbnailFile&) = delete;
  ThumbnailFile& operator=(const ThumbnailFile&) = delete;

  // Opens compthmb.db in the host folder (the catalogue's). write: for Put, creating the file when
  // missing. False when it is missing (and not created) or refused; error() then says why
  // (empty when it is merely missing).
  bool Open(const std::string& hostFolder, bool write);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  const std::string& error() const { return error_; }

  // Keeps the thumbnails in one transaction: all of them, or none when false (error() says why).
  // A thumbnail of content that has one already replaces it.
  bool Put(std::span<const Thumbnail> thumbnails);

  // Removes, in one transaction, the thumbnail of each of contents that gone(i) says no catalogued
  // picture holds any more (contents[i]). gone is asked while the file is held against other
  // writers, so that an add of the same content meanwhile either is seen by it or keeps its
  // thumbnail after this. The number removed, or -1 when nothing was removed (error() says why).
  int Drop(std::span<const names::Fingerprint> contents, const std::function<bool(std::size_t i)>& gone);

  // The thumbnail of content, or nothing when none is kept (or it cannot be read: error() says so).
  std::optional<std::vector<std::uint8_t>> Get(const names::Fingerprint& content);

 private:
  bool Fail(const char* what);

  sqlite3* db_ = nullptr;
  std::string error_;
};

// The host path of a thumbnail file in hostFolder.
std::string ThumbnailPath(const std::string& hostFolder);

// Whether adds keep thumbnails; they do unless told otherwise.
void SetKeeping(bool keep);
bool Keeping();

}  // namespace thumbs
