/*
 * Writes catalogue entries as the lines of a JSON export and turns such lines back into entries to
 * add, refusing any that the catalogue would not store just as written. The Append functions add
 * to the caller's string. ReadExportLine parses a line, tells the first and last lines by their
 * keys and hands every other object to ReadEntry, which checks it member by member. Problems
 * travel upwards as an optional text in which nothing means success. No state is kept between
 * lines, so whether the header came first and the end last is for the caller to check.
 */
#include "cli/catalogue_json.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "cli/dates.h"
#include "cli/escaping.h"
#include "cli/json_object.h"
#include "cli/names.h"
#include "names/catalogue_name.h"

namespace {

constexpr const char* kVersionKey = "tavrolin_export";
constexpr const char* kEndKey = "tavrolin_export_end";

// The last character of out decides on the comma, so out must not be empty and must end in the
// opening brace when the first member is added.
void AppendMember(std::string& out, const char* key, std::string_view text) {
  out += out.back() == '{' ? "" : ",";
  AppendJsonString(out, key);
  out += ':';
  AppendJsonString(out, text);
}

// Always puts a comma first, so it can only follow a member already written. The digits go out
// unquoted and must already be a valid JSON number.
void AppendNumber(std::string& out, const char* key, const std::string& digits) {
  out += ',';
  AppendJsonString(out, key);
  out += ':';
  out += digits;
}

std::string Quoted(std::string_view text) { return "\"" + Escaped(text) + "\""; }

// The text of a string member, or why there is none.
std::optional<std::string> StringOf(const JsonObject& object, const char* key, std::string& text,
                                    bool required = true) {
  const JsonValue* value = object.Find(key);
  if (!value) return required ? std::optional<std::string>(std::string(key) + " is missing") : std::nullopt;
  if (value->kind != JsonValue::Kind::String) return std::string(key) + " is not a string";
  text = value->text;
  return std::nullopt;
}

// An integer member in [low, high], written as JSON writes integers.
template <typename Number>
std::optional<std::string> IntegerOf(const JsonValue& value, const char* key, Number& number) {
  if (value.kind != JsonValue::Kind::Integer) return std::string(key) + " is not a whole number";
  // strtoll and strtoull set errno on overflow but do not clear it on success, so an ERANGE left
  // from an earlier call would be taken for this one's.
  errno = 0;
  char* end = nullptr;
  if constexpr (std::numeric_limits<Number>::is_signed) {
    const long long parsed = std::strtoll(value.text.c_str(), &end, 10);
    if (errno == ERANGE) return std::string(key) + " is too large";
    number = static_cast<Number>(parsed);
  } else {
    // strtoull accepts a minus sign and wraps: "-1" would come back as 18446744073709551615
    // without an error.
    if (value.text[0] == '-') return std::string(key) + " is negative";
    const unsigned long long parsed = std::strtoull(value.text.c_str(), &end, 10);
    if (errno == ERANGE) return std::string(key) + " is too large";
    number = static_cast<Number>(parsed);
  }
  return std::nullopt;
}

// Each digit shifts the earlier ones up by four bits: "1f" gives 1, then 1 * 16 + 15 = 31. More
// than 16 digits would push the first ones out unnoticed, so callers check the length beforehand.
std::optional<std::uint64_t> HexHalf(std::string_view digits) {
  std::uint64_t half = 0;
  for (char c : digits) {
    unsigned digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    half = half << 4 | digit;
  }
  return half;
}

// No fingerprint at all is sound and leaves the result unset; one or two of its three members are
// a problem. The result is assigned only after all three have been read.
std::optional<std::string> ReadFingerprint(const JsonObject& object, std::optional<names::Fingerprint>& fingerprint) {
  const JsonValue* size = object.Find("size");
  const JsonValue* mtime = object.Find("mtime_ns");
  const JsonValue* hash = object.Find("hash");
  if (!size && !mtime && !hash) return std::nullopt;
  if (!size || !mtime || !hash) return "a fingerprint needs size, mtime_ns and hash, all three";
  names::Fingerprint read;
  if (auto problem = IntegerOf(*size, "size", read.size)) return problem;
  if (auto problem = IntegerOf(*mtime, "mtime_ns", read.mtime_ns)) return problem;
  if (hash->kind != JsonValue::Kind::String) return "hash is not a string";
  std::optional<std::uint64_t> high, low;
  // A hash of another length leaves both halves empty and so ends in the same message as a bad
  // digit.
  if (hash->text.size() == 32) {
    high = HexHalf(std::string_view(hash->text).substr(0, 16));
    low = HexHalf(std::string_view(hash->text).substr(16));
  }
  if (!high || !low) return "hash is not 32 hex digits";
  read.hash = {*high, *low};
  fingerprint = read;
  return std::nullopt;
}

// The picture's own keys, when the export has them: its image data's hash (32 hex digits), its
// look (16 hex digits) and when it was taken ("YYYY-MM-DDTHH:MM:SS").
std::optional<std::string> ReadPictureKeys(const JsonObject& object, fullcat::PictureKeys& keys) {
  if (const JsonValue* image = object.Find("image")) {
    if (image->kind != JsonValue::Kind::String || image->text.size() != 32) return "image is not 32 hex digits";
    const std::optional<std::uint64_t> high = HexHalf(std::string_view(image->text).substr(0, 16));
    const std::optional<std::uint64_t> low = HexHalf(std::string_view(image->text).substr(16));
    if (!high || !low) return "image is not 32 hex digits";
    keys.image = names::ContentHash{*high, *low};
  }
  if (const JsonValue* look = object.Find("look")) {
    if (look->kind != JsonValue::Kind::String || look->text.size() != 16) return "look is not 16 hex digits";
    keys.perceptual = HexHalf(look->text);
    if (!keys.perceptual) return "look is not 16 hex digits";
  }
  if (object.Find("taken")) {
    if (auto problem = StringOf(object, "taken", keys.taken)) return problem;
    const std::string& t = keys.taken;
    // The length is tested first, so that the fixed positions after it exist in a shorter text.
    const bool form = t.size() == 19 && t[4] == '-' && t[7] == '-' && t[10] == 'T' && t[13] == ':' && t[16] == ':' &&
                      std::all_of(t.begin(), t.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == 'T' || c == ':'; });
    if (!form) return "taken is not a time written YYYY-MM-DDTHH:MM:SS: " + Quoted(t);
  }
  return std::nullopt;
}

// On a problem, read may already be partly filled, so it is to be used only when nothing is
// returned.
std::optional<std::string> ReadEntry(const JsonObject& object, ExportLine& read) {
  std::string kind, name, ext, stored, iso;
  if (auto problem = StringOf(object, "kind", kind)) return problem;
  if (auto problem = StringOf(object, "name", name)) return problem;
  if (auto problem = StringOf(object, "ext", ext)) return problem;
  if (auto problem = StringOf(object, "stored_date", stored)) return problem;
  if (kind != "8.3" && kind != "full") return "kind is neither \"8.3\" nor \"full\": " + Quoted(kind);
  if (!IsCatalogueDate(stored)) return "stored_date is not a day written MM/DD/YY: " + Quoted(stored);
  if (object.Find("date")) {
    if (auto problem = StringOf(object, "date", iso)) return problem;
    // The stored date has passed IsCatalogueDate above, which the dereference of IsoDate's result
    // relies on. For 12/25/26 the only date accepted is 2026-12-25.
    if (iso != *IsoDate(stored)) return "date " + Quoted(iso) + " is not the day of stored_date " + Quoted(stored);
  }
  // A caller may use one ExportLine for many lines; without this reset an entry lacking a
  // fingerprint or picture keys would inherit those of the line before.
  read.entry = {};
  if (auto problem = ReadFingerprint(object, read.entry.fingerprint)) return problem;
  if (auto problem = ReadPictureKeys(object, read.entry.picture)) return problem;
  read.entry.date = stored;

  // The file name that the catalogue makes this very entry of.
  const std::string fileName = kind == "full" || ext.empty() ? name : name + "." + ext;
  // The joined name is split again and the parts compared with the members: SUNSET and GIF make
  // SUNSET.GIF, which must split into the same two. An entry that would be stored under another
  // name or kind is thus refused here.
  const names::CatalogueName split = names::SplitFileName(fileName);
  if (split.problem != names::NameProblem::None) {
    return Quoted(fileName) + " is no file's name (" + NameOf(fileName).problem + ")";
  }
  if (kind == "8.3") {
    if (split.kind != names::NameKind::EightThree || split.base != name || split.extension != ext) {
      return Quoted(name) + " with ext " + Quoted(ext) +
             " is not an 8.3 name as stored (upper case, up to 8 characters, ext up to 3)";
    }
  } else {
    if (split.kind != names::NameKind::Full) return Quoted(name) + " is an 8.3 name, not a full one";
    if (split.extension != ext) return "ext " + Quoted(ext) + " is not the extension of " + Quoted(name);
  }
  read.kind = ExportLine::Kind::Entry;
  read.entry.name = fileName;
  read.shown = kind == "full" ? name : split.base;
  return std::nullopt;
}

}  // namespace

void AppendExportHeader(std::string& out) {
  out += "{";
  AppendJsonString(out, kVersionKey);
  out += ':' + std::to_string(kExportVersion) + "}\n";
}

void AppendExportEnd(std::string& out) {
  out += "{";
  AppendJsonString(out, kEndKey);
  out += ":true}\n";
}

// The string members come first because AppendNumber needs one before it. Optional members are
// left out when absent, never written empty, which is how the reader expects them.
void AppendExportEntry(std::string& out, const fullcat::Entry& entry) {
  out += '{';
  AppendMember(out, "kind", entry.full ? "full" : "8.3");
  AppendMember(out, "name", ShownName(entry));
  AppendMember(out, "ext", entry.extension);
  AppendMember(out, "stored_date", entry.date);
  // A damaged date gives no ISO form: the entry is still exported with its stored_date, but
  // ReadEntry will refuse it.
  if (std::optional<std::string> iso = IsoDate(entry.date)) AppendMember(out, "date", *iso);
  if (entry.fingerprint) {
    AppendNumber(out, "size", std::to_string(entry.fingerprint->size));
    AppendNumber(out, "mtime_ns", std::to_string(entry.fingerprint->mtime_ns));
    AppendMember(out, "hash", entry.fingerprint->hash.Hex());
  }
  if (entry.picture.image) AppendMember(out, "image", entry.picture.image->Hex());
  if (entry.picture.perceptual) {
    // 16 digits and the closing NUL. The zero padding matters, since the reader takes exactly 16
    // digits: 255 is written 00000000000000ff.
    char look[17];
    std::snprintf(look, sizeof look, "%016llx", static_cast<unsigned long long>(*entry.picture.perceptual));
    AppendMember(out, "look", look);
  }
  if (!entry.picture.taken.empty()) AppendMember(out, "taken", entry.picture.taken);
  out += "}\n";
}

// The header's key is looked for before the end's, and an object with neither is read as an entry.
// Members are only ever asked for by name, so unknown ones pass without notice.
std::optional<std::string> ReadExportLine(std::string_view line, ExportLine& read) {
  JsonObject object;
  if (std::optional<std::string> problem = ReadJsonObject(line, object)) return "not JSON: " + *problem;
  if (const JsonValue* version = object.Find(kVersionKey)) {
    if (version->kind != JsonValue::Kind::Integer) return std::string(kVersionKey) + " is not a whole number";
    // Compared as text, so that a version number too large for an int is refused like any other.
    if (version->text != std::to_string(kExportVersion)) {
      return "an export of format " + version->text + "; this tavrolin-cli reads format " +
             std::to_string(kExportVersion);
    }
    read.kind = ExportLine::Kind::Header;
    return std::nullopt;
  }
  if (const JsonValue* end = object.Find(kEndKey)) {
    if (end->kind != JsonValue::Kind::Boolean || !end->boolean) return std::string(kEndKey) + " is not true";
    read.kind = ExportLine::Kind::End;
    return std::nullopt;
  }
  return ReadEntry(object, read);
}
