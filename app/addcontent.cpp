#include "app/addcontent.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

#include "names/catalogue_name.h"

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

namespace {

bool SameContent(const std::optional<names::Fingerprint>& a, const std::optional<names::Fingerprint>& b) {
  return a && b && a->size == b->size && a->hash == b->hash;
}

// What the catalogue holds of each entry before the add: only where an answer can differ from the
// store's own (a fingerprint to compare, a full name's spelling), in slices of one read.
std::vector<std::optional<fullcat::CheckAnswer>> LookBefore(HWND hwnd, std::span<const fullcat::NewEntry> entries,
                                                            const std::vector<names::CatalogueName>& splits) {
  constexpr std::size_t kSliceNames = 1024;
  std::vector<std::optional<fullcat::CheckAnswer>> before(entries.size());
  // A full name without a fingerprint is asked about only for the spelling it was catalogued in,
  // which a catalogue without full names (a first import) has none of.
  const bool spellings = fullcat::HasFullNames();
  std::optional<fullcat::OneRead> slice;
  std::size_t inSlice = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (splits[i].problem != names::NameProblem::None) continue;
    if (!entries[i].fingerprint && (splits[i].kind != names::NameKind::Full || !spellings)) continue;
    if (!slice || inSlice == kSliceNames) {
      slice.reset();
      slice.emplace(hwnd);
      inSlice = 0;
    }
    ++inSlice;
    before[i] = fullcat::Check(hwnd, entries[i].name, entries[i].fingerprint);
  }
  return before;
}

// The entry that an add of entry made, as Find would give it.
fullcat::Entry AddedEntry(const fullcat::NewEntry& entry, const names::CatalogueName& split) {
  fullcat::Entry made;
  made.full = split.kind == names::NameKind::Full;
  made.base = split.base;
  made.extension = split.extension;
  if (made.full) {
    made.name = entry.name;
  } else {
    made.name = made.extension.empty() ? made.base : made.base + "." + made.extension;
  }
  made.date = entry.date;
  made.fingerprint = entry.fingerprint;
  return made;
}

}  // namespace

std::vector<AddAnswer> AddToCatalogue(HWND hwnd, std::span<const fullcat::NewEntry> entries) {
  std::vector<names::CatalogueName> splits;
  splits.reserve(entries.size());
  for (const fullcat::NewEntry& entry : entries) splits.push_back(names::SplitFileName(entry.name));
  const std::vector<std::optional<fullcat::CheckAnswer>> before = LookBefore(hwnd, entries, splits);
  const std::vector<fullcat::AddResult> results = fullcat::Add(hwnd, entries);

  std::vector<AddAnswer> answers(entries.size());
  std::map<std::string, std::size_t> firstOfName;  // by the identity the store gives a name
  std::map<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>, std::size_t> firstOfContent;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    AddAnswer& answer = answers[i];
    const fullcat::AddResult result = i < results.size() ? results[i] : fullcat::AddResult::Failed;
    const names::CatalogueName& split = splits[i];
    const std::optional<fullcat::CheckAnswer>& held = before[i];
    if (result == fullcat::AddResult::Invalid || split.problem != names::NameProblem::None) {
      answer.verdict = AddVerdict::Invalid;
      continue;
    }
    const std::string identity = split.kind == names::NameKind::EightThree ? "8" + split.base : "F" + split.key;
    const auto [named, firstTime] = firstOfName.emplace(identity, i);
    switch (result) {
      case fullcat::AddResult::Added: {
        answer.verdict = AddVerdict::Added;
        const std::optional<names::Fingerprint>& print = entries[i].fingerprint;
        if (held && held->result == fullcat::CheckResult::Copy) {
          answer.verdict = AddVerdict::Copy;
          answer.other = held->other;
        } else if (print && print->size > 0) {
          // An empty file is no content to be a copy of.
          const auto at = firstOfContent.find({print->size, print->hash.high, print->hash.low});
          if (at != firstOfContent.end()) {
            answer.verdict = AddVerdict::Copy;
            answer.other = entries[at->second].name;
          }
        }
        if (print && print->size > 0) firstOfContent.emplace(std::tuple{print->size, print->hash.high, print->hash.low}, i);
        break;
      }
      case fullcat::AddResult::Duplicate:
      case fullcat::AddResult::Conflict: {
        answer.verdict = result == fullcat::AddResult::Conflict ? AddVerdict::Conflict : AddVerdict::Duplicate;
        if (held) answer.catalogued = held->entry;
        if (firstTime) break;
        // A repeat of a name earlier in the batch: the entry is the one that the batch left.
        const std::size_t first = named->second;
        const AddAnswer& earlier = answers[first];
        if (earlier.verdict == AddVerdict::Failed) {
          answer.verdict = AddVerdict::Failed;  // the batch that would have made the entry failed
        } else if (earlier.verdict == AddVerdict::Added || earlier.verdict == AddVerdict::Copy) {
          answer.catalogued = AddedEntry(entries[first], splits[first]);
          const bool different = entries[i].fingerprint && entries[first].fingerprint &&
                                 !SameContent(entries[i].fingerprint, entries[first].fingerprint);
          answer.verdict = different ? AddVerdict::Conflict : AddVerdict::Duplicate;
        } else if (held && held->result == fullcat::CheckResult::Changed) {
          answer.verdict = AddVerdict::Conflict;  // a different file than the one catalogued before
        }
        break;
      }
      case fullcat::AddResult::Invalid:
      case fullcat::AddResult::Failed: answer.verdict = AddVerdict::Failed; break;
    }
  }
  return answers;
}
