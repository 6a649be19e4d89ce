#pragma once
// The lines of an export of the catalogue, JSON Lines, one object a line:
//   {"tavrolin_export":1}                                   first: the format's version
//   {"kind":"8.3","name":"SUNSET","ext":"GIF","stored_date":"12/25/26","date":"2026-12-25",
//    "size":1234,"mtime_ns":1766620800000000000,"hash":"<32 hex digits>"}   one for each entry
//   {"tavrolin_export_end":true}                            last: the export is whole
// An entry of kind "8.3" is its record's picid as NAME and its ext, both as stored; a "full" one
// is its whole name in the spelling it was catalogued with, and ext is the part after its last ".".
// stored_date is the record's date as stored, "MM/DD/YY", and the one a restore uses; date is
// the same day in ISO 8601, as --json writes dates (left out for a damaged date). size, mtime_ns
// and hash are the fingerprint, all three or none. Strings are escaped as --json escapes them.
//
// A reader takes no notice of members it does not know, so that later fields (more pictures of
// one name, a picture's own hashes, its date taken) go into the same version; the version goes up
// only for a change that an older reader would take wrongly, and a reader refuses a newer one.

#include <optional>
#include <string>
#include <string_view>

#include "store/full_catalogue.h"

inline constexpr int kExportVersion = 1;

void AppendExportHeader(std::string& out);
void AppendExportEntry(std::string& out, const fullcat::Entry& entry);
void AppendExportEnd(std::string& out);

struct ExportLine {
  enum class Kind { Header, Entry, End };
  Kind kind = Kind::Entry;
  fullcat::NewEntry entry;  // Entry: what to add, its name a file name (SUNSET.GIF, "Beach day 15.png")
  std::string shown;        // Entry: NAME as the tool prints it (SUNSET, "Beach day 15.png")
};

// Reads one line of an export (without its newline): nothing when it is sound, else what is
// wrong with it, for the user ("hash is not 32 hex digits").
std::optional<std::string> ReadExportLine(std::string_view line, ExportLine& read);
