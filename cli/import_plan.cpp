/*
 * Turns the paths found on a card into shots, and a shot into a path under DEST. IsCardPicture
 * chooses files by extension alone, GroupShots gathers paths by folder and folded base name,
 * ValuesOfGroup takes one date, camera and base name for a group, and FillTemplate writes these
 * into the template. TemplateProblem must have accepted the template first, because FillTemplate
 * looks for closing braces without checking that they exist. No state is kept between calls; the
 * disk is read only for metadata and modification times.
 */
#include "cli/import_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <map>
#include <utility>

#include "names/case_fold.h"
#include "pictures/metadata.h"
#include "pictures/picture_module.h"

namespace {

// Pictures, camera raw files, videos, and what cameras write beside them, lower case.
constexpr std::array<std::string_view, 52> kPictureExtensions = {
    // pictures
    "jpg", "jpeg", "jpe", "png", "gif", "bmp", "tif", "tiff", "webp", "heic", "heif", "hif", "avif", "jxl",
    // camera raw files
    "dng", "cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "orf", "rw2", "raf", "pef", "ptx", "srw",
    "x3f", "3fr", "erf", "kdc", "dcr", "mrw", "rwl", "iiq", "mos",
    // videos
    "mp4", "mov", "m4v", "avi", "mts", "m2ts", "3gp", "mkv", "insv",
    // thumbnails, proxies and sidecars written beside a shot
    "thm", "lrv", "xmp", "wav", "lrf"};

// What a camera writes beside a shot, rather than the shot itself.
constexpr std::array<std::string_view, 5> kCompanionExtensions = {"thm", "lrv", "xmp", "wav", "lrf"};

// The cast to unsigned char matters: tolower is undefined for a negative char, which a byte of a
// non-ASCII name can be.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The view points into path, so it may be used only while that string lives.
std::string_view FileNameOf(std::string_view path) {
  std::string_view::size_type slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A file at the top and a path without any folder both give an empty view; "DCIM/100/IMG_1.JPG"
// gives "DCIM/100".
std::string_view FolderOf(std::string_view path) {
  std::string_view::size_type slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// Only the last extension goes: "IMG.0001.JPG" gives "IMG.0001", and a name such as ".hidden"
// stays whole.
std::string_view BaseOf(std::string_view fileName) {
  return fileName.substr(0, fileName.size() - ExtensionOf(fileName).size());
}

// A name added here also needs its branch in FieldValue, which otherwise answers with the base
// name.
const std::array<std::string_view, 8> kFields = {"year", "month", "day", "date", "time", "make", "model", "camera"};

bool KnownField(std::string_view field) {
  if (field == "counter" || field == "name") return true;
  for (std::string_view known : kFields) {
    if (field == known) return true;
  }
  return false;
}

// A value as one part of a path: never a folder separator, never "." or "..".
std::string Tame(std::string value) {
  // A zero byte would end the path early once it is handed to the system as a C string.
  for (char& c : value) {
    if (c == '/' || c == '\0') c = '_';
  }
  // Only a whole value of dots is replaced; "a..b" cannot climb out of a folder and stays as it
  // is.
  if (value == "." || value == "..") value = "_";
  return value;
}

std::string FieldValue(std::string_view field, const NameValues& values) {
  const std::string& t = values.taken;  // "YYYY-MM-DDTHH:MM:SS"
  // The length check keeps substr from throwing on a short date; a piece that is not there becomes
  // empty.
  auto part = [&](std::size_t at, std::size_t size) { return t.size() >= at + size ? t.substr(at, size) : ""; };
  if (field == "year") return part(0, 4);
  if (field == "month") return part(5, 2);
  if (field == "day") return part(8, 2);
  if (field == "date") return part(0, 10);
  // The colons are stepped over: "2024-06-01T10:11:12" gives "101112".
  if (field == "time") return part(11, 2) + part(14, 2) + part(17, 2);
  if (field == "make") return values.make.empty() ? "unknown" : values.make;
  if (field == "model") return values.model.empty() ? "unknown" : values.model;
  if (field == "camera") {
    if (!values.model.empty()) return values.model;
    return values.make.empty() ? "unknown" : values.make;
  }
  if (field == "counter") {
    // Walks back from the end while there are digits: for "IMG_0042", start goes from 8 to 4 and
    // "0042" is cut out. It stays text, so leading zeros survive, and a base without final digits
    // gives an empty value.
    std::size_t end = values.base.size(), start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(values.base[start - 1]))) --start;
    return values.base.substr(start, end - start);
  }
  return values.base;  // name
}

// A picture's modification time as "YYYY-MM-DDTHH:MM:SS" in local time, as a camera's clock
// writes its date taken.
std::string ClockTime(const std::string& path) {
  // A file that cannot be examined still gets a well-formed date, so the template can be filled.
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return "1970-01-01T00:00:00";
  std::tm local{};
  localtime_r(&status.st_mtime, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// Whether text is a date taken that the template can be filled with.
bool WellFormedTaken(const std::string& text) {
  // FieldValue cuts by offset, so 19 characters with digits in the right places are what counts;
  // anything after them is ignored.
  if (text.size() < 19) return false;
  for (std::size_t i = 0; i < 19; ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
    if (!separator && !digit) return false;
  }
  return text.compare(0, 4, "0000") != 0;  // cameras without a set clock write zeros
}

}  // namespace

// Expects a bare file name, since a dot in a folder's name would be found too. A leading dot
// starts a hidden name, not an extension, and "name." gives just ".".
std::string_view ExtensionOf(std::string_view fileName) {
  std::string_view::size_type dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return fileName.substr(dot);
}

bool IsCardPicture(std::string_view fileName) {
  std::string_view extension = ExtensionOf(fileName);
  // A lone "." is no extension; from two characters on, substr(1) has something to compare.
  if (extension.size() < 2) return false;
  const std::string lower = Lower(extension.substr(1));
  for (std::string_view known : kPictureExtensions) {
    if (lower == known) return true;
  }
  return false;
}

std::optional<PictureFacts> ReadPictureFacts(const std::string& path) {
  std::optional<pictures::PictureMetadata> metadata = pictures::module::ReadPictureMetadata(path);
  if (!metadata) return std::nullopt;
  // A picture with metadata but no date is still returned, with taken empty; ValuesOfGroup then
  // passes over it.
  return PictureFacts{metadata->taken.value_or(std::string()), metadata->camera_make, metadata->camera_model};
}

// Any verdict not named here counts as not archived, so a new one must be considered in this list.
bool IsArchived(fullcat::CheckResult verdict) {
  return verdict == fullcat::CheckResult::Present || verdict == fullcat::CheckResult::Copy ||
         verdict == fullcat::CheckResult::Similar;
}

namespace {

// These extensions are in kPictureExtensions as well, so companions are taken from the card like
// pictures; this test only decides their order within a group.
bool IsCompanion(std::string_view fileName) {
  std::string_view extension = ExtensionOf(fileName);
  if (extension.size() < 2) return false;
  const std::string lower = Lower(extension.substr(1));
  for (std::string_view known : kCompanionExtensions) {
    if (lower == known) return true;
  }
  return false;
}

}  // namespace

std::vector<CardGroup> GroupShots(const std::vector<std::string>& paths) {
  std::vector<CardGroup> groups;
  // Holds indexes rather than pointers, because groups may move its elements as it grows.
  std::map<std::pair<std::string, std::string>, std::size_t> groupOf;  // (folder, base key) -> group
  for (const std::string& path : paths) {
    std::string_view name = FileNameOf(path);
    auto key = std::make_pair(std::string(FolderOf(path)), names::FoldKey(BaseOf(name)));
    // groups.size() is the index that a new group is about to get, so the emplace_back has to
    // follow at once when the key was inserted.
    auto [at, inserted] = groupOf.try_emplace(std::move(key), groups.size());
    if (inserted) groups.emplace_back();
    groups[at->second].paths.push_back(path);
  }
  // The picture or video before what is written beside it: the first of a shot is the one that
  // its name stands for where the catalogue holds one picture a name.
  for (CardGroup& group : groups) {
    // Stable, so both halves keep the order of paths: LRV, MP4 becomes MP4, LRV. A group made only
    // of companions is left as it was.
    std::stable_partition(group.paths.begin(), group.paths.end(),
                          [](const std::string& path) { return !IsCompanion(FileNameOf(path)); });
  }
  return groups;
}

// The group must hold at least one path, as front() is used unchecked; GroupShots never makes an
// empty one.
NameValues ValuesOfGroup(const CardGroup& group, const FactsReader& facts, bool* fromClock) {
  NameValues values;
  values.base = std::string(BaseOf(FileNameOf(group.paths.front())));
  if (facts) {
    for (const std::string& path : group.paths) {
      std::optional<PictureFacts> known = facts(path);
      // Date and camera come from the same file. One that names a camera but has no usable date is
      // skipped, so a group dated by the clock has no make or model and the template shows
      // "unknown".
      if (!known || !WellFormedTaken(known->taken)) continue;
      values.taken = known->taken;
      values.make = known->make;
      values.model = known->model;
      break;
    }
  }
  // Must be asked before the next line fills taken in.
  if (fromClock) *fromClock = values.taken.empty();
  if (values.taken.empty()) values.taken = ClockTime(group.paths.front());
  return values;
}

std::optional<std::string> TemplateProblem(std::string_view pattern) {
  if (pattern.empty()) return "the template is empty";
  if (pattern.front() == '/') return "the template is an absolute path: it names a place under DEST";
  std::string part;  // the current folder or name, fields left as they are
  auto partProblem = [&]() -> std::optional<std::string> {
    if (part.empty()) return "the template has an empty folder";
    if (part == "." || part == "..") return "the template has a folder \"" + part + "\"";
    return std::nullopt;
  };
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '{') {
      std::size_t close = pattern.find('}', i);
      if (close == std::string_view::npos) return "the template has a \"{\" without its \"}\"";
      std::string_view field = pattern.substr(i + 1, close - i - 1);
      if (!KnownField(field)) return "the template has an unknown field {" + std::string(field) + "}";
      // Stands for a value not known yet, so a part made of one field does not count as empty, nor
      // "." before a field as a folder ".".
      part += "{}";
      // The loop's ++i then steps past the brace.
      i = close;
    } else if (c == '}') {
      return "the template has a \"}\" without its \"{\"";
    } else if (c == '/') {
      if (auto problem = partProblem()) return problem;
      part.clear();
    } else {
      part += c;
    }
  }
  // The last part has no "/" after it and is checked here, which refuses a template ending in "/".
  return partProblem();
}

std::string FillTemplate(std::string_view pattern, const NameValues& values) {
  std::string path, part;
  // Tame guards single values, but joined pieces can still form a dot folder: ".{counter}" for the
  // base "DSC" gives ".", which is written as "_.".
  auto endPart = [&]() {
    // A field left empty ({counter} of a name without digits) must not leave an empty folder.
    if (part.empty() || part == "." || part == "..") part = "_" + part;
    // The separator goes only between parts, so the result never starts with "/".
    if (!path.empty()) path += '/';
    path += part;
    part.clear();
  };
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      // The result of find is used unchecked, which holds only for a template that TemplateProblem
      // has accepted.
      std::size_t close = pattern.find('}', i);
      part += Tame(FieldValue(pattern.substr(i + 1, close - i - 1), values));
      i = close;
    } else if (pattern[i] == '/') {
      endPart();
    } else {
      part += pattern[i];
    }
  }
  // Closes the file name. The default template with 2024-06-01T10:11:12 and IMG_0042 gives
  // "2024/2024-06-01/IMG_0042".
  endPart();
  return path;
}

// The extension is added as given and must bring its own dot, as ExtensionOf returns it.
std::string WithSuffix(std::string_view stem, std::string_view extension, int suffix) {
  std::string name(stem);
  if (suffix > 0) name += "-" + std::to_string(suffix);
  name += extension;
  return name;
}
