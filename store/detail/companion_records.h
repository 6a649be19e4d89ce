#pragma once
// The 8.3 records as the whole catalogue reads them beside the companion store: their fields as
// strings, a record made from a name's parts, the stored record of a picid, the record that an
// earlier version made of a name outside ASCII, and the catalogue's picids listed at once.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/FCP.h"
#include "store/store_status.h"

namespace fullcat {

// A field up to its terminator (or its end).
std::string Terminated(const char* field, std::size_t size);

std::string RecordPicid(const recform& rec);
std::string RecordExt(const recform& rec);
std::string RecordDate(const recform& rec);
// The record's key: picid, and when ext is not empty, a NUL byte and ext (names/catalogue_name.h).
std::string RecordKey(const recform& rec);

// A record of picid, ext and date, each cut to its field; p1 and p2 zero.
recform MakeRecord(std::string_view picid, std::string_view ext, std::string_view date);

// The stored record of picid, when there is one. A failure of the lookup goes into told.
std::optional<recform> StoredRecord(StoreStatuses& told, std::string_view picid);

// Whether picid is surely not catalogued. StoredRecord also finds nothing when the lookup failed
// or another program held the catalogue too long; a fingerprint is dropped only on this word.
bool SurelyAbsent(StoreStatuses& told, std::string_view picid);

// The record that an earlier version made of a name with bytes outside ASCII: picid is the name
// up to its first ".", ASCII letters upper-cased and other bytes kept, ext the first 3 bytes after
// that dot, alike. Only a picid that no 8.3 name can have is looked for, so that a full name never
// finds the record of another name ("a.b.c.jpeg" is not the entry A.B).
std::optional<recform> LegacyRecord(StoreStatuses& told, std::string_view name);

// The picids of the catalogue, listed in one call when a batch looks up enough names that one
// listing costs less than a lookup of each (a lookup is an operation of its own on the store).
class KnownPicids {
 public:
  // Lists them when lookups are enough to pay for it, or always when lookups is kAll. A listing
  // that failed goes into told, and lists nothing.
  static constexpr std::size_t kAll = static_cast<std::size_t>(-1);
  KnownPicids(StoreStatuses& told, std::size_t lookups);
  // Whether every picid of the catalogue was listed: the listing agrees with the store's count.
  bool Whole() const { return whole_; }
  // Whether picid may be catalogued: false only when the listing says that it is not.
  bool MayHave(const std::string& picid) const {
    return !listed_ || std::binary_search(picids_.begin(), picids_.end(), picid);
  }

 private:
  bool listed_ = false;
  bool whole_ = false;
  std::vector<std::string> picids_;
};

}  // namespace fullcat
