#include "cli/keep_thumbnails.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "pictures/picture_format.h"
#include "pictures/picture_identity.h"
#include "pictures/picture_module.h"
#include "platform/kernel/dospath.h"
#include "shell/TAVROLIN.h"
#include "store/full_catalogue.h"
#include "store/thumbnails.h"

namespace {

// Whether the file at path begins as a picture that can be decoded: a few bytes are read, so that
// a video or a document is not read whole a second time for nothing.
bool LooksLikePicture(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  std::uint8_t start[pictures::kFormatSniffBytes];
  struct stat info {};
  ssize_t got = -1;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) got = ::read(fd, start, sizeof start);
  ::close(fd);
  return got > 0 && pictures::SniffPictureFormat({start, static_cast<std::size_t>(got)}) != pictures::PictureFormat::None;
}

std::optional<std::string> FolderOf(const char* homedir) {
  return HostPath(homedir && *homedir ? homedir : ".");
}

}  // namespace

int KeepThumbnails(const char* homedir, std::span<const AddedPicture> pictures, std::string* problem) {
  if (!thumbs::Keeping() || pictures.empty()) return 0;
  // What is kept already is not decoded again.
  thumbs::ThumbnailFile kept;
  const std::optional<std::string> folder = FolderOf(homedir);
  if (folder) kept.Open(*folder, /*write=*/false);
  std::vector<thumbs::Thumbnail> made;
  std::vector<std::string> paths;
  std::vector<const AddedPicture*> decoded;
  for (const AddedPicture& picture : pictures) {
    if (kept.IsOpen() && kept.Get(picture.content)) continue;
    if (picture.thumbnail) {  // made already, from the very bytes catalogued
      if (!picture.thumbnail->empty()) made.push_back({picture.content, *picture.thumbnail});
      continue;
    }
    if (!LooksLikePicture(picture.path)) continue;
    paths.push_back(picture.path);
    decoded.push_back(&picture);
  }
  kept.Close();
  if (paths.empty()) return KeepDecodedThumbnails(homedir, made, problem);
  pictures::IdentifyOptions options;
  options.thumbnail = true;
  options.thumbnail_side = thumbs::kThumbnailSide;
  std::vector<pictures::PictureFileResult> reads = pictures::module::IdentifyPictureFiles(paths, options);

  for (std::size_t i = 0; i < decoded.size(); ++i) {
    pictures::PictureFileResult& read = reads[i];
    const names::Fingerprint& content = decoded[i]->content;
    // A file that changed since it was hashed would show another picture than the one catalogued.
    if (read.status != names::FingerprintStatus::Done || read.picture.thumbnail_jpeg.empty() ||
        read.fingerprint.size != content.size || read.fingerprint.hash != content.hash) {
      continue;
    }
    made.push_back({content, std::move(read.picture.thumbnail_jpeg)});
  }
  return KeepDecodedThumbnails(homedir, made, problem);
}

int KeepDecodedThumbnails(const char* homedir, std::span<const thumbs::Thumbnail> thumbnails, std::string* problem) {
  if (!thumbs::Keeping() || thumbnails.empty()) return 0;
  const std::optional<std::string> folder = FolderOf(homedir);
  thumbs::ThumbnailFile file;
  if (!folder || !file.Open(*folder, /*write=*/true) || !file.Put(thumbnails)) {
    if (problem) *problem = folder ? file.error() : "its folder is on a drive that is not mapped";
    return -1;
  }
  return static_cast<int>(thumbnails.size());
}

std::vector<std::uint8_t> KeptThumbnail(const char* homedir, const names::Fingerprint& content) {
  const std::optional<std::string> folder = FolderOf(homedir);
  thumbs::ThumbnailFile file;
  if (!folder || !file.Open(*folder, /*write=*/false)) return {};
  return file.Get(content).value_or(std::vector<std::uint8_t>{});
}

std::vector<DeletedPicture> PicturesOfName(std::string_view name) {
  std::vector<DeletedPicture> pictures;
  const fullcat::Found found = fullcat::Find(name);
  if (!found.entry || !found.entry->fingerprint) return pictures;
  for (const fullcat::Entry& picture : fullcat::Pictures(*found.entry).result) {
    if (picture.fingerprint) pictures.push_back({picture.name, *picture.fingerprint});
  }
  return pictures;
}

int DropThumbnails(const char* homedir, std::span<const DeletedPicture> pictures, std::string* problem) {
  if (pictures.empty()) return 0;
  const std::optional<std::string> folder = FolderOf(homedir);
  if (!folder) return 0;
  struct stat info {};
  if (::lstat(thumbs::ThumbnailPath(*folder).c_str(), &info) != 0 && errno == ENOENT) return 0;
  thumbs::ThumbnailFile file;
  if (!file.Open(*folder, /*write=*/true)) {
    if (problem) *problem = file.error();
    return -1;
  }
  std::vector<names::Fingerprint> contents;
  contents.reserve(pictures.size());
  for (const DeletedPicture& picture : pictures) contents.push_back(picture.content);
  // A content is held still when a look for it under the name it went with finds it: that name's
  // remaining pictures, or a copy under another name. A failed look keeps the thumbnail.
  const fullcat::OneRead reading;
  const int removed = file.Drop(contents, [&](std::size_t i) {
    fullcat::CheckedFile asked;
    asked.fingerprint = pictures[i].content;
    const fullcat::CheckResult held = fullcat::Check(pictures[i].name, asked).result;
    return held == fullcat::CheckResult::Absent || held == fullcat::CheckResult::Changed;
  });
  if (removed < 0 && problem) *problem = file.error();
  return removed;
}
