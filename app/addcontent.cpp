#include "app/addcontent.h"

#include <cerrno>
#include <cstring>

FileContent ContentOfReading(const names::FingerprintResult& reading) {
  FileContent content;
  switch (reading.status) {
    case names::FingerprintStatus::Done:
      content.state = ContentState::Known;
      content.fingerprint = reading.fingerprint;
      break;
    case names::FingerprintStatus::Changed:
      content.state = ContentState::Changing;
      break;
    case names::FingerprintStatus::Failed:
    case names::FingerprintStatus::Cancelled:
      if (reading.error == ENOENT || reading.error == ELOOP || reading.error == EINVAL || reading.error == EISDIR) {
        content.state = ContentState::NameOnly;
      } else {
        content.state = ContentState::Unreadable;
        content.error = reading.error;
      }
      break;
  }
  return content;
}

FileContent SettledContent(const names::FingerprintResult& first, const std::string& path) {
  FileContent content = ContentOfReading(first);
  if (content.state == ContentState::Changing) content = ContentOfReading(names::FingerprintFile(path));
  return content;
}

namespace {

names::FingerprintResult BytesOf(const pictures::PictureFileResult& reading) {
  return {reading.status, reading.error, reading.fingerprint};
}

}  // namespace

FileContent SettledPicture(const pictures::PictureFileResult& first, const std::string& path) {
  const pictures::PictureFileResult again =
      ContentOfReading(BytesOf(first)).state == ContentState::Changing ? pictures::IdentifyPictureFile(path) : first;
  FileContent content = ContentOfReading(BytesOf(again));
  // An empty file is no picture, and has no content identity to keep.
  if (content.state != ContentState::Known || again.fingerprint.size == 0) return content;
  const pictures::PictureIdentity& picture = again.picture;
  content.picture.image = picture.image_hash;
  if (picture.metadata && picture.metadata->taken) content.picture.taken = *picture.metadata->taken;
  if (picture.perceptual) {
    content.picture.perceptual = picture.perceptual->upright();
    content.lookalike = fullcat::LookalikeQuery{picture.perceptual->turns};
  }
  return content;
}

bool AddTakes(const FileContent& content) {
  return content.state == ContentState::NameOnly || content.state == ContentState::Known;
}

std::string UnreadableReason(const FileContent& content) {
  if (content.state == ContentState::Changing) return "changed while read";
  return std::string("cannot read: ") + std::strerror(content.error);
}
