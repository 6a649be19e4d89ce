#pragma once
// What an import of a card decides before a byte is copied: which files of the card are pictures,
// which of them belong together, whether a picture is archived already, and where in DEST each
// one goes. No file is touched here; import_copy.h does the copying.
//
// Files that belong together are those that a camera writes as one shot: a raw file and the JPEG
// beside it (IMG_0001.CR2, IMG_0001.JPG), a video and its thumbnail or low-resolution proxy
// (MVI_0001.MOV and .THM, GOPR0001.MP4 and .LRV). They share a folder and a base name, and that
// is the rule: files of one folder whose names are the same up to the last "." (case ignored) form
// one group, which is judged, named and copied as a unit.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/full_catalogue.h"

// Whether a file of the card is one that an import takes: a picture, a camera raw file, a video,
// or a proxy or sidecar that a camera writes beside one (THM, LRV, XMP), by its extension, case
// ignored. The rest of a card (the camera's catalogue files, print orders) stays where it is.
bool IsCardPicture(std::string_view fileName);

// Whether a picture with this verdict is archived in some form, and so left on the card: the same
// picture under any name, or a look-alike of a catalogued one. A different picture under a
// catalogued name is not.
bool IsArchived(fullcat::CheckResult verdict);

// The files of the card in groups of one shot (see above), each group in the order of its first
// file, the files of a group in name order but for the proxies and sidecars (THM, LRV, XMP...),
// which come after the picture or video that they belong to.
struct CardGroup {
  std::vector<std::string> paths;
};
std::vector<CardGroup> GroupShots(const std::vector<std::string>& paths);

// What is known of a picture from its own metadata.
struct PictureFacts {
  std::string taken;  // "YYYY-MM-DDTHH:MM:SS" in the camera's local time; empty when unknown
  std::string make;   // the camera's maker and model, as the picture names them; may be empty
  std::string model;
};
// Reads a picture's metadata, or nothing when it has none that can be read.
using FactsReader = std::function<std::optional<PictureFacts>(const std::string& path)>;
// The date taken and camera of a picture, from its EXIF or XMP (pictures/metadata.h).
std::optional<PictureFacts> ReadPictureFacts(const std::string& path);

// The values a template is filled with, for one group.
struct NameValues {
  std::string taken;         // "YYYY-MM-DDTHH:MM:SS"
  std::string make, model;   // may be empty
  std::string base;          // the original name up to its last "." ("IMG_0042")
};

// The values of a group: the date taken and camera of its first file that has them (a group's
// files are one shot), or the first file's modification time in local time when none has a date
// taken (fromClock then says so), and the base name of the first file.
NameValues ValuesOfGroup(const CardGroup& group, const FactsReader& facts, bool* fromClock);

// A naming template: the path under DEST of a group's files, without their extension, which each
// file keeps as it was on the card. Fields in braces:
//   {year} {month} {day}   of the date taken: 2024, 06, 01
//   {date}                 2024-06-01
//   {time}                 101112 (hours, minutes, seconds)
//   {make} {model}         the camera's maker and model ("unknown" when the picture does not say)
//   {camera}               the model, or the maker when there is no model
//   {counter}              the digits that end the original name (0042 of IMG_0042), else empty
//   {name}                 the original name without its extension (IMG_0042)
// "/" separates folders. A value never adds a folder: a "/" in it becomes "_".
inline constexpr const char* kDefaultTemplate = "{year}/{date}/{name}";

// What is wrong with a template, or nothing: an unknown field, an unclosed brace, an absolute
// path, an empty, "." or ".." folder.
std::optional<std::string> TemplateProblem(std::string_view pattern);

// The template filled in: a relative path of folders and a file name without extension, never
// "..", "." or empty in any part. The template must have no TemplateProblem.
std::string FillTemplate(std::string_view pattern, const NameValues& values);

// The name with a suffix before its extension: ("IMG_0042", ".JPG", 1) is "IMG_0042-1.JPG"; 0 is
// no suffix.
std::string WithSuffix(std::string_view stem, std::string_view extension, int suffix);

// The extension of a file name with its dot (".JPG"), or empty when it has none.
std::string_view ExtensionOf(std::string_view fileName);
