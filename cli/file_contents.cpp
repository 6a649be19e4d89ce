#include "cli/file_contents.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "pictures/picture_module.h"
#include "platform/kernel/hostfiles.h"
#include "store/thumbnails.h"

namespace {

// Where the bytes of path are, when it is a regular file: path itself, or for a symbolic link the
// file it leads to, since the hashing never follows a link. Nothing for a name with no regular
// file behind it; error is set when the file may be there but cannot be looked at.
std::optional<std::string> RegularFileAt(const std::string& path, const std::optional<PathStatus>& known,
                                         int& error, std::uint64_t& size) {
  error = 0;
  const PathStatus status = known ? *known : StatusOf(path);
  if (status.error != 0) {
    // A missing file, or a dangling link, is a name only; anything else hides a file that may be there.
    if (status.error != ENOENT && status.error != ENOTDIR) error = status.error;
    return std::nullopt;
  }
  if (!S_ISREG(status.mode)) return std::nullopt;
  size = status.size;
  struct stat link {};
  if (CurrentHostFiles().StatPath(path, &link, false) == 0 && !S_ISLNK(link.st_mode)) return path;
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) {
    error = errno;
    return std::nullopt;
  }
  return std::string(resolved);
}

}  // namespace

std::vector<FileContent> ReadContents(std::span<const std::string> paths, Progress& progress,
                                      std::span<const std::optional<PathStatus>> statuses, std::size_t thumbnails) {
  std::vector<FileContent> contents(paths.size());
  std::vector<std::string> files;
  std::vector<std::size_t> fileAt;  // the index in paths of each of files
  static const std::optional<PathStatus> kUnknown;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    int error = 0;
    std::uint64_t size = 0;
    if (std::optional<std::string> file =
            RegularFileAt(paths[i], i < statuses.size() ? statuses[i] : kUnknown, error, size)) {
      progress.BytesSeen(size);
      files.push_back(std::move(*file));
      fileAt.push_back(i);
    } else {
      if (error != 0) {
        contents[i].state = ContentState::Unreadable;
        contents[i].error = error;
      }
      progress.Done();
    }
  }
  if (files.empty()) return contents;

  // The workers report one at a time, so each finished file is counted once, in order; a part
  // read after another counts on from where that one ended.
  std::size_t counted = 0, base = 0;
  std::uint64_t bytesCounted = 0, bytesBase = 0;
  names::HashOptions options;
  options.progress = [&](const names::HashProgress& hashed) {
    for (; counted < base + hashed.files_done; ++counted) progress.Done();
    if (bytesBase + hashed.bytes_done > bytesCounted) {
      progress.BytesDone(bytesBase + hashed.bytes_done - bytesCounted);
      bytesCounted = bytesBase + hashed.bytes_done;
    }
  };
  // The first files with their thumbnails, then the others without.
  const std::size_t withThumbnails = std::min(files.size(), thumbnails);
  const struct {
    std::size_t from, to;
    bool thumbnails;
  } parts[] = {{0, withThumbnails, true}, {withThumbnails, files.size(), false}};
  for (const auto& [from, to, withThumbnail] : parts) {
    if (from == to) continue;
    pictures::IdentifyOptions identify;
    identify.thumbnail = withThumbnail;
    identify.thumbnail_side = thumbs::kThumbnailSide;
    const std::span<const std::string> part(files.data() + from, to - from);
    base = counted;
    bytesBase = bytesCounted;
    std::vector<pictures::PictureFileResult> results = pictures::module::IdentifyPictureFiles(part, identify, options);
    for (std::size_t i = 0; i < part.size(); ++i) {
      contents[fileAt[from + i]] = SettledPicture(results[i], part[i], identify);
    }
    for (; counted < to; ++counted) progress.Done();
  }
  return contents;
}
