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

bool AddTakes(const FileContent& content) {
  return content.state == ContentState::NameOnly || content.state == ContentState::Known;
}

std::string UnreadableReason(const FileContent& content) {
  if (content.state == ContentState::Changing) return "changed while read";
  return std::string("cannot read: ") + std::strerror(content.error);
}
