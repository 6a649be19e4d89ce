#include "store/detail/companion_records.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "names/catalogue_name.h"
#include "store/catalogue.h"

namespace fullcat {

std::string Terminated(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

std::string RecordPicid(const recform& rec) { return Terminated(rec.picid, sizeof rec.picid); }
std::string RecordExt(const recform& rec) { return Terminated(rec.ext, sizeof rec.ext); }
std::string RecordDate(const recform& rec) { return Terminated(rec.date, sizeof rec.date); }

std::string RecordKey(const recform& rec) {
  std::string key = RecordPicid(rec);
  const std::string ext = RecordExt(rec);
  if (!ext.empty()) {
    key.push_back('\0');
    key += ext;
  }
  return key;
}

recform MakeRecord(std::string_view picid, std::string_view ext, std::string_view date) {
  recform rec{};
  std::memcpy(rec.picid, picid.data(), std::min(picid.size(), sizeof rec.picid - 1));
  std::memcpy(rec.ext, ext.data(), std::min(ext.size(), sizeof rec.ext - 1));
  std::memcpy(rec.date, date.data(), std::min(date.size(), sizeof rec.date - 1));
  return rec;
}

// The stored record of picid, when there is one.
std::optional<recform> StoredRecord(StoreStatuses& told, std::string_view picid) {
  if (picid.empty() || picid.size() > 8) return std::nullopt;
  recform rec = MakeRecord(picid, "", "");
  const StoreAnswer<Lookup> got = ProgramCatalogue().Get(&rec);
  told.Add(got.status);
  if (got.result != Lookup::Found) return std::nullopt;
  return rec;
}

bool SurelyAbsent(StoreStatuses& told, std::string_view picid) {
  if (picid.empty() || picid.size() > 8) return true;  // no record has such a picid
  recform rec = MakeRecord(picid, "", "");
  const StoreAnswer<Lookup> got = ProgramCatalogue().Get(&rec);
  told.Add(got.status);
  return got.result == Lookup::Absent || got.result == Lookup::PastEnd || got.result == Lookup::Empty;
}

std::optional<recform> LegacyRecord(StoreStatuses& told, std::string_view name) {
  auto upper = [](std::string_view text) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
  };
  const std::size_t dot = name.find('.');
  const std::string picid = upper(name.substr(0, dot));
  if (picid.empty() || picid.size() > 8) return std::nullopt;
  if (std::all_of(picid.begin(), picid.end(), names::IsEightThreeKeyChar)) return std::nullopt;
  const std::string ext = dot == std::string_view::npos ? std::string() : upper(name.substr(dot + 1, 3));
  std::optional<recform> rec = StoredRecord(told, picid);
  if (!rec || RecordExt(*rec) != ext) return std::nullopt;
  return rec;
}

KnownPicids::KnownPicids(StoreStatuses& told, std::size_t lookups) {
  Catalogue& catalogue = ProgramCatalogue();
  const std::int64_t count = catalogue.count();
  if (lookups == 0) return;
  // A lookup is an operation of the store (its lock, a look at the files, a read): about a
  // hundred times what listing one name costs.
  if (lookups != kAll && static_cast<std::int64_t>(std::min<std::size_t>(lookups, INT32_MAX)) * 100 < count) return;
  // Room to spare for what other programs added since this one last looked.
  std::vector<tabform> slots(static_cast<std::size_t>(count) + 4096);
  // A listing that failed (the lock, a read) is no listing: its 0 names say nothing.
  const StoreAnswer<int> listed = catalogue.List("", slots.data(), static_cast<int>(slots.size()));
  told.Add(listed.status);
  if (listed.status.failed()) return;
  const int got = listed.result;
  if (got < 0 || got >= static_cast<int>(slots.size())) return;  // perhaps not all of them
  picids_.reserve(static_cast<std::size_t>(got));
  for (int i = 0; i < got; ++i) picids_.push_back(Terminated(slots[i].picid, sizeof slots[i].picid));
  listed_ = true;  // in the table's order, which is the order of std::string's comparison
  whole_ = got == catalogue.count();
}

}  // namespace fullcat
