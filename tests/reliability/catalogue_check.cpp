/*
 * Holds a catalogue to what a scenario was told, in two ways: from the raw bytes of its files and
 * through the store's lookups. The Told methods move a name between present, unsure and gone as
 * operations report, and the two checks compare those maps with what they find. CheckCatalogue
 * opens and closes the store itself and reads the files first, since the slot count found there is
 * the yardstick for the store's answers. CheckStoreAnswers needs a store that is already open and
 * leaves it so. Breaches gathers the findings into one test failure.
 */
#include "tests/reliability/catalogue_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "store/FCP.h"
#include "tests/support/message_recorder.h"

namespace {

// A file that cannot be opened gives an empty string, so a missing file and an empty one look the
// same to the caller.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Replaces exactly as many bytes as it writes, so the record keeps its length and later offsets
// stay right. A shorter text leaves the zeros behind it; one that fills the width leaves no
// terminator.
void Put(std::string& bytes, std::size_t at, const std::string& text, std::size_t width) {
  bytes.replace(at, std::min(text.size(), width), text.substr(0, width));
}

// The name a stored record is entered under.
std::string EntryName(const std::string& record) {
  // The name field is 9 bytes with its terminator, so 1 to 8 characters are valid. Nine bytes
  // without a zero give 9 and count as a bad record, as does an empty name.
  const std::size_t length = strnlen(record.data(), 9);
  if (length == 0 || length > 8) return "BADREC";
  return record.substr(0, length);
}

// Collects the breaches of one check, so that a sweep reports each catalogue once, whole.
class Breaches {
 public:
  explicit Breaches(std::string what) : what_(std::move(what)) {}
  // Where to describe the next breach; past the first few, they are only counted.
  std::ostream& Add() {
    // The caller still gets a stream to write to, but its text is dropped. With 15 breaches, 12
    // are described and Report adds "... and 3 more".
    if (++count_ > kShown) return ignored_;
    if (count_ > 1) text_ << '\n';
    return text_ << "  ";
  }
  bool Report() const {
    if (count_ == 0) return true;
    // ADD_FAILURE does not end the test, so the caller must act on the false returned here.
    ADD_FAILURE() << what_ << ":\n" << text_.str()
                  << (count_ > kShown ? "\n  ... and " + std::to_string(count_ - kShown) + " more" : "");
    return false;
  }

 private:
  static constexpr long kShown = 12;
  std::string what_;
  std::ostringstream text_;
  std::ostringstream ignored_;
  long count_ = 0;
};

// Makes record bytes readable in a failure message: a zero byte shows as \x00. The loop variable
// is unsigned so that bytes from 128 up print as two hex digits and not as a sign-extended value.
std::string Printable(const std::string& bytes) {
  std::string shown;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127) {
      shown += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      shown += escape;
    }
  }
  return shown;
}

}  // namespace

// The three fields end at byte 22 (9 + 4 + 9); the 8 bytes after them stay zero.
std::string RecordBytes(const std::string& name, const std::string& ext, const std::string& date) {
  std::string bytes(30, '\0');
  Put(bytes, 0, name, 9);
  Put(bytes, 9, ext, 4);
  Put(bytes, 13, date, 9);
  return bytes;
}

std::string SlotRecords(const std::vector<std::string>& names) {
  std::string bytes;
  // The slot number as extension makes the records differ in more than their names, so a record
  // that ends up under the wrong name shows.
  for (std::size_t slot = 0; slot < names.size(); ++slot) bytes += RecordBytes(names[slot], std::to_string(slot));
  return bytes;
}

Told Told::Catalogue(const std::vector<std::string>& names) {
  Told told;
  for (std::size_t slot = 0; slot < names.size(); ++slot) {
    // Must build the same bytes as SlotRecords, because the check compares whole records.
    told.present[names[slot]] = RecordBytes(names[slot], std::to_string(slot));
  }
  return told;
}

void Told::Added(const std::string& name, const std::string& record) {
  present[name] = record;
  unsure.erase(name);
  gone.erase(name);
}

void Told::NotSureAdded(const std::string& name, const std::string& record) {
  // An add that failed for a name already there must not loosen what is known: the old record is
  // still required.
  if (present.count(name)) return;
  unsure[name] = record;
  // The name may be back after an earlier delete, so finding it is no longer a breach.
  gone.erase(name);
}

// Takes the name out of whichever map holds it, so that the check neither requires nor tolerates
// it. A name in neither map is ignored.
void Told::Deleted(const std::string& name) {
  for (auto* from : {&present, &unsure}) {
    auto found = from->find(name);
    if (found == from->end()) continue;
    gone[name] = found->second;
    from->erase(found);
  }
}

void Told::NotSureDeleted(const std::string& name) {
  auto found = present.find(name);
  if (found != present.end()) {
    unsure[name] = found->second;
    present.erase(found);
  }
  // Set even when the name was not known as present, and kept for the rest of the scenario, since
  // no later report clears it.
  twiceAllowed = true;
}

bool CheckCatalogue(const Told& told, const std::string& home, MessageRecorder& messages, const std::string& what) {
  Breaches breaches(what);

  // A change left half done is settled by the first opening, as any program of ours opens the
  // catalogue; only then do the files hold the catalogue by themselves.
  if (std::ifstream(home + "/compfile.jnl").good()) {
    messages.clear();
    Fcpopen(0, home.c_str());
    Fcpquit();
    messages.clear();
  }

  // The files by themselves: the count and the slots it covers.
  const std::string index = ReadFile(home + "/compfile.idx");
  const std::string data = ReadFile(home + "/compfile.dat");
  std::int32_t count = 0;
  if (index.size() == 4) {
    std::uint32_t bits = 0;
    // The count is stored lowest byte first, so the loop goes from the last byte down: 02 00 00 00
    // gives 2.
    for (int i = 3; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(index[static_cast<std::size_t>(i)]);
    count = static_cast<std::int32_t>(bits);
  } else {
    // An index shorter than 4 bytes passes as count 0 only beside a data file that is empty or
    // holds one zeroed record. Names that should be present are still reported as lost further
    // down.
    const bool newData = data.empty() || data == std::string(30, '\0');
    if (index.size() > 4 || !newData) breaches.Add() << "an index file of " << index.size() << " bytes";
  }
  // Multiplied in 64 bits so that a wild count cannot overflow. A count of 3 needs 90 bytes, so 89
  // is a breach; bytes beyond the counted slots are accepted. The early return matters because the
  // slot loop would read past the end of data.
  if (count < 0 || std::int64_t{count} * 30 > static_cast<std::int64_t>(data.size())) {
    breaches.Add() << "the count " << count << " covers slots that were never written (data file of " << data.size()
                   << " bytes)";
    return breaches.Report();
  }
  std::map<std::string, int> counted;
  for (std::int32_t slot = 0; slot < count; ++slot) {
    const std::string record = data.substr(static_cast<std::size_t>(slot) * 30, 30);
    const std::string name = EntryName(record);
    ++counted[name];
    auto present = told.present.find(name);
    auto unsure = told.unsure.find(name);
    // A certain record goes before an unsure one; nullptr means the scenario never heard of the
    // name.
    const std::string* expected = present != told.present.end() ? &present->second
                                  : unsure != told.unsure.end() ? &unsure->second
                                                                : nullptr;
    if (told.gone.count(name)) {
      breaches.Add() << "slot " << slot << " still counts " << name << ", which was deleted";
    } else if (!expected) {
      breaches.Add() << "slot " << slot << " counts a record that nobody wrote: " << Printable(record);
    } else if (*expected != record) {
      breaches.Add() << "slot " << slot << " holds " << Printable(record) << " for " << name << ", not "
                     << Printable(*expected);
    }
  }
  for (const auto& [name, times] : counted) {
    // Two slots for one name pass only after an uncertain delete; three never do.
    if (times > 1 && !told.twiceAllowed) breaches.Add() << name << " is counted " << times << " times";
    if (times > 2) breaches.Add() << name << " is counted " << times << " times";
  }
  // Names in unsure are left out here, since their absence is allowed.
  for (const auto& [name, record] : told.present) {
    if (!counted.count(name)) breaches.Add() << name << " was reported as added (or was there) and is lost";
  }

  // The same catalogue through a fresh store: it opens without a word, its table lists what the
  // files count, and every name finds its own record.
  messages.clear();
  if (Fcpopen(0, home.c_str()) != 0) {
    breaches.Add() << "the catalogue does not open: " << ::testing::PrintToString(messages.texts());
    Fcpquit();
    return breaches.Report();
  }
  if (!messages.calls().empty()) breaches.Add() << "opening shows " << ::testing::PrintToString(messages.texts());
  if (Fcpcount() != count) breaches.Add() << "the store counts " << Fcpcount() << ", the index file " << count;
  // One entry more than the count gives an empty catalogue a real buffer and leaves room for a
  // surplus name to show up in the comparison.
  std::vector<tabform> slots(static_cast<std::size_t>(Fcpcount()) + 1);
  const int listed = Fcplist(0, "", slots.data(), static_cast<int>(slots.size()));
  std::map<std::string, int> table;
  for (int i = 0; i < listed; ++i) ++table[slots[static_cast<std::size_t>(i)].picid];
  // Compares how often a name occurs as well as which names there are, so one counted in two slots
  // must also be listed twice.
  if (table != counted) breaches.Add() << "the table lists other names than the files count";
  for (const auto& [name, times] : table) {
    recform record{};
    // The struct starts zeroed and one byte is held back, so the key stays terminated.
    std::strncpy(record.picid, name.c_str(), sizeof record.picid - 1);
    if (Fcpget(0, &record) != 0) {
      breaches.Add() << name << " is listed but not found";
      continue;
    }
    const std::string stored(reinterpret_cast<const char*>(&record), sizeof record);
    // Comparing the name is enough here, because the full bytes were checked slot by slot above.
    if (EntryName(stored) != name) breaches.Add() << name << " finds the record of " << EntryName(stored);
  }
  for (const auto& [name, record] : told.gone) {
    recform key{};
    std::strncpy(key.picid, name.c_str(), sizeof key.picid - 1);
    if (Fcpget(0, &key) == 0) breaches.Add() << name << " was reported as deleted and is found";
  }
  Fcpquit();
  // Nothing was cleared since before the opening, so this also covers lookups of deleted names and
  // the closing: a name not found must be answered silently.
  if (!messages.calls().empty()) breaches.Add() << "the store shows " << ::testing::PrintToString(messages.texts());
  messages.clear();
  return breaches.Report();
}

bool CheckStoreAnswers(const Told& told, MessageRecorder& messages, const std::string& what) {
  Breaches breaches(what + ", asked before reopening");
  messages.clear();
  for (const auto* names : {&told.present, &told.unsure, &told.gone}) {
    for (const auto& [name, expected] : *names) {
      recform record{};
      std::strncpy(record.picid, name.c_str(), sizeof record.picid - 1);
      const int result = Fcpget(0, &record);
      const std::vector<std::string> shown = messages.texts();
      // Cleared after each lookup so that messages are charged to the name that caused them.
      messages.clear();
      // Comparable with expected only while recform is exactly the 30 bytes that RecordBytes lays
      // out.
      const std::string stored(reinterpret_cast<const char*>(&record), sizeof record);
      if (result == 0 && names == &told.gone) {
        breaches.Add() << name << " was reported as deleted and is found";
      } else if (result == 0 && stored != expected) {
        // Applies to unsure names too: they may be absent, but if found they must carry the
        // expected record.
        breaches.Add() << name << " finds " << Printable(stored) << ", not " << Printable(expected);
      } else if (result != 0 && shown.size() > 1) {
        // A single message counts as a proper refusal, even for a name that must be there; two or
        // more do not.
        breaches.Add() << "looking up " << name << " shows " << ::testing::PrintToString(shown);
      } else if (result != 0 && shown.empty() && names == &told.present) {
        breaches.Add() << name << " was reported as added (or was there) and is not found";
      }
    }
  }
  return breaches.Report();
}
