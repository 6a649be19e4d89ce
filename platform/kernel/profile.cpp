#include "platform/kernel/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/dospath.h"

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
  std::string_view::size_type first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  std::string_view::size_type last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

// One line of the file as it stands, terminator included, so that a rewrite keeps it byte for byte.
struct Line {
  std::string raw;

  std::string_view Body() const {
    std::string_view body = raw;
    if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
    if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
    return body;
  }
  std::string_view Ending() const { return std::string_view(raw).substr(Body().size()); }

  // The name of a "[section]" line, or nothing for any other line.
  std::optional<std::string_view> Section() const {
    std::string_view body = Trim(Body());
    if (body.empty() || body.front() != '[') return std::nullopt;
    body.remove_prefix(1);
    std::string_view::size_type close = body.find(']');
    if (close != std::string_view::npos) body = body.substr(0, close);
    return Trim(body);
  }

  // The key of a "key=value" line, or nothing for comments, sections and lines without "=".
  std::optional<std::string_view> Key() const {
    std::string_view body = Trim(Body());
    if (body.empty() || body.front() == ';' || body.front() == '[') return std::nullopt;
    std::string_view::size_type equals = body.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return Trim(body.substr(0, equals));
  }

  std::string_view Value() const {
    std::string_view body = Body();
    return Trim(body.substr(body.find('=') + 1));
  }
};

struct Profile {
  std::vector<Line> lines;
  bool existed = false;

  // The index of the first line of the first section named section, or lines.size().
  std::size_t FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (auto name = lines[i].Section(); name && SameIgnoringCase(*name, section)) return i;
    }
    return lines.size();
  }

  // The index one past the last line of the section whose header is at header.
  std::size_t SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines.size() && !lines[i].Section()) ++i;
    return i;
  }

  // The index of key's line inside the section at header, or the section's end.
  std::size_t FindKey(std::size_t header, std::string_view key) const {
    std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
      if (auto name = lines[i].Key(); name && SameIgnoringCase(*name, key)) return i;
    }
    return end;
  }

  // The line ending new lines get: the file's own, so a CRLF file stays CRLF.
  std::string Newline() const {
    for (const Line& line : lines) {
      if (line.raw.size() >= 2 && line.raw.compare(line.raw.size() - 2, 2, "\r\n") == 0) return "\r\n";
      if (!line.raw.empty() && line.raw.back() == '\n') return "\n";
    }
    return "\n";
  }
};

std::optional<std::string> MapPath(LPCSTR file) {
  if (!file) return std::nullopt;
  std::optional<std::string> host = HostPath(file);
  if (!host || host->empty()) return std::nullopt;
  return host;
}

ProfileProblemHandler& ProblemHandler() {
  static ProfileProblemHandler handler;
  return handler;
}

void Report(const std::string& hostPath, std::string_view reason) {
  if (ProblemHandler()) ProblemHandler()(hostPath, reason);
}

// Whether info describes a file that may be read as an INI file; reports it when not.
bool Acceptable(const std::string& hostPath, const struct stat& info) {
  if (!S_ISREG(info.st_mode)) {
    Report(hostPath, "not a regular file");
    return false;
  }
  if (static_cast<std::uintmax_t>(info.st_size) > kProfileSizeLimit) {
    Report(hostPath, "larger than 1 MiB");
    return false;
  }
  return true;
}

// Reads the whole file; a missing file is an empty profile, one that is not an INI file (see the
// header) is nothing, after the problem handler has heard why.
std::optional<Profile> Load(const std::string& hostPath) {
  Profile profile;
  // Looked at before it is opened: opening a FIFO waits for a writer, and opening a device may
  // do something of its own.
  struct stat info;
  if (stat(hostPath.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return profile;
    Report(hostPath, std::strerror(errno));
    return std::nullopt;
  }
  if (!Acceptable(hostPath, info)) return std::nullopt;

  // Something else may stand at the path by now: the open must not block on it, and what was
  // opened is looked at again.
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return profile;
    Report(hostPath, std::strerror(errno));
    return std::nullopt;
  }
  // Closed however the reading ends, a handler that throws included.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  if (fstat(fd, &info) != 0) {
    Report(hostPath, std::strerror(errno));
    return std::nullopt;
  }
  if (!Acceptable(hostPath, info)) return std::nullopt;

  // A file may grow while it is read: one byte past the limit is enough to know it is too large.
  std::string content;
  content.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[8192];
  for (;;) {
    std::size_t wanted = std::min(sizeof chunk, kProfileSizeLimit + 1 - content.size());
    ssize_t got = read(fd, chunk, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      Report(hostPath, std::strerror(errno));
      return std::nullopt;
    }
    if (got == 0) break;
    content.append(chunk, static_cast<std::size_t>(got));
    if (content.size() > kProfileSizeLimit) {
      Report(hostPath, "larger than 1 MiB");
      return std::nullopt;
    }
  }
  profile.existed = true;
  std::string::size_type start = 0;
  while (start < content.size()) {
    std::string::size_type end = content.find('\n', start);
    end = end == std::string::npos ? content.size() : end + 1;
    profile.lines.push_back({content.substr(start, end - start)});
    start = end;
  }
  return profile;
}

// Whether the file at hostPath may be replaced by a new one: it is missing, or a regular file
// itself. A link is not replaced, or the file the user linked there would silently stop being the
// one read; nor is it written through, which would change a file outside the folder.
bool Replaceable(const std::string& hostPath) {
  struct stat info;
  if (lstat(hostPath.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return true;
    Report(hostPath, std::strerror(errno));
    return false;
  }
  if (S_ISLNK(info.st_mode)) {
    Report(hostPath, "a symbolic link");
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    Report(hostPath, "not a regular file");
    return false;
  }
  return true;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// Writes the profile beside the old file and renames it over, so a crash never leaves half a file.
bool Store(const std::string& hostPath, const Profile& profile) {
  std::string content;
  for (const Line& line : profile.lines) content += line.raw;

  std::string temporary = hostPath + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  struct stat old;
  fchmod(fd, stat(hostPath.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  bool ok = WriteAll(fd, content) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temporary.c_str(), hostPath.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

// Copies names, each terminated, then one more terminator, cut to fit as the profile service does.
int CopyList(const std::vector<std::string_view>& names, LPSTR out, int size) {
  if (size < 2) {
    if (size == 1) out[0] = '\0';
    return 0;
  }
  int at = 0;
  for (std::string_view name : names) {
    for (char c : name) {
      if (at >= size - 2) {
        out[at] = '\0';
        out[at + 1] = '\0';
        return size - 2;
      }
      out[at++] = c;
    }
    if (at >= size - 2) {
      out[at] = '\0';
      out[at + 1] = '\0';
      return size - 2;
    }
    out[at++] = '\0';
  }
  out[at] = '\0';
  return at;
}

int CopyValue(std::string_view value, LPSTR out, int size) {
  if (size <= 0) return 0;
  std::size_t length = std::min<std::size_t>(value.size(), static_cast<std::size_t>(size - 1));
  // A value with a zero byte in it ends there, as any C string would.
  std::size_t zero = value.substr(0, length).find('\0');
  if (zero != std::string_view::npos) length = zero;
  // An empty view may have no storage at all, so nothing is copied from it.
  if (length > 0) std::memcpy(out, value.data(), length);
  out[length] = '\0';
  return static_cast<int>(length);
}

}  // namespace

void SetProfileProblemHandler(ProfileProblemHandler handler) { ProblemHandler() = std::move(handler); }

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, int size,
                            LPCSTR file) {
  if (!out || size <= 0) return 0;
  std::string_view fallback = defaultValue ? std::string_view(defaultValue) : std::string_view();
  // Windows drops trailing blanks from the default as well.
  while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t')) fallback.remove_suffix(1);

  std::optional<std::string> host = MapPath(file);
  std::optional<Profile> profile = host ? Load(*host) : std::nullopt;
  if (!profile) profile = Profile{};

  if (!section) {
    std::vector<std::string_view> names;
    for (const Line& line : profile->lines) {
      if (auto name = line.Section()) names.push_back(*name);
    }
    return CopyList(names, out, size);
  }

  std::size_t header = profile->FindSection(Trim(section));
  if (!key) {
    std::vector<std::string_view> names;
    if (header < profile->lines.size()) {
      std::size_t end = profile->SectionEnd(header);
      for (std::size_t i = header + 1; i < end; ++i) {
        if (auto name = profile->lines[i].Key()) names.push_back(*name);
      }
    }
    return CopyList(names, out, size);
  }

  if (header < profile->lines.size()) {
    std::size_t line = profile->FindKey(header, Trim(key));
    if (line < profile->SectionEnd(header)) return CopyValue(profile->lines[line].Value(), out, size);
  }
  return CopyValue(fallback, out, size);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!section) return FALSE;
  // A line break inside a name or value would write lines of its own: a folder named
  // "x\n[TavroLin]\nhomedir=..." must not be able to rewrite the configuration.
  for (LPCSTR text : {section, key, value}) {
    if (text && std::strpbrk(text, "\r\n")) return FALSE;
  }
  std::optional<std::string> host = MapPath(file);
  if (!host || !Replaceable(*host)) return FALSE;
  std::optional<Profile> loaded = Load(*host);
  if (!loaded) return FALSE;
  Profile& profile = *loaded;
  std::string newline = profile.Newline();
  std::string_view sectionName = Trim(section);

  std::size_t header = profile.FindSection(sectionName);
  bool haveSection = header < profile.lines.size();

  if (!key) {
    if (!haveSection) return TRUE;
    profile.lines.erase(profile.lines.begin() + static_cast<long>(header),
                        profile.lines.begin() + static_cast<long>(profile.SectionEnd(header)));
    return Store(*host, profile) ? TRUE : FALSE;
  }

  std::string_view keyName = Trim(key);
  if (!value) {
    if (!haveSection) return TRUE;
    std::size_t line = profile.FindKey(header, keyName);
    if (line == profile.SectionEnd(header)) return TRUE;
    profile.lines.erase(profile.lines.begin() + static_cast<long>(line));
    return Store(*host, profile) ? TRUE : FALSE;
  }

  // A last line without its newline gets one before anything is put behind it. Lines end only at
  // a line feed, so a last line ending in a lone carriage return is not ended yet: it gets the line
  // feed that makes its ending CRLF, and its own value stays as it read.
  auto terminateLast = [&] {
    if (profile.lines.empty()) return;
    std::string& last = profile.lines.back().raw;
    if (last.empty() || last.back() == '\n') return;
    last += last.back() == '\r' ? std::string("\n") : newline;
  };
  std::string entry = std::string(keyName) + "=" + value;

  if (!haveSection) {
    terminateLast();
    if (!profile.lines.empty() && !Trim(profile.lines.back().Body()).empty()) profile.lines.push_back({newline});
    profile.lines.push_back({"[" + std::string(sectionName) + "]" + newline});
    profile.lines.push_back({entry + newline});
    return Store(*host, profile) ? TRUE : FALSE;
  }

  std::size_t end = profile.SectionEnd(header);
  std::size_t line = profile.FindKey(header, keyName);
  if (line < end) {
    // Only the value changes: the key as written, its blanks and the line ending stay.
    Line& old = profile.lines[line];
    std::string_view body = old.Body();
    old.raw = std::string(body.substr(0, body.find('=') + 1)) + value + std::string(old.Ending());
    if (old.Ending().empty() && line + 1 < profile.lines.size()) old.raw += newline;
    return Store(*host, profile) ? TRUE : FALSE;
  }

  // A new key goes behind the section's last non-blank line, ahead of the blank lines before the next.
  std::size_t insert = end;
  while (insert > header + 1 && Trim(profile.lines[insert - 1].Body()).empty()) --insert;
  if (insert == profile.lines.size()) terminateLast();
  else if (profile.lines[insert - 1].Ending().empty()) profile.lines[insert - 1].raw += newline;
  profile.lines.insert(profile.lines.begin() + static_cast<long>(insert), {entry + newline});
  return Store(*host, profile) ? TRUE : FALSE;
}

int GetPrivateProfileSetting(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, int size, LPCSTR file) {
  const int length = GetPrivateProfileString(section, key, defaultValue, out, size, file);
  if (length > 0 || !key) return length;
  // No file holds the key: the default, cut and trimmed as the call above would give it.
  return GetPrivateProfileString(section, key, defaultValue, out, size, nullptr);
}
