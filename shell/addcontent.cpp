#include "shell/addcontent.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

#include "names/catalogue_name.h"
#include "pictures/lookalike_index.h"
#include "pictures/picture_module.h"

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

namespace {

names::FingerprintResult BytesOf(const pictures::PictureFileResult& reading) {
  return {reading.status, reading.error, reading.fingerprint};
}

}  // namespace

FileContent SettledPicture(const pictures::PictureFileResult& first, const std::string& path,
                           const pictures::IdentifyOptions& options) {
  const pictures::PictureFileResult again = ContentOfReading(BytesOf(first)).state == ContentState::Changing
                                                ? pictures::module::IdentifyPictureFile(path, options)
                                                : first;
  FileContent content = ContentOfReading(BytesOf(again));
  if (content.state != ContentState::Known) return content;
  const pictures::PictureIdentity& picture = again.picture;
  if (options.thumbnail) content.thumbnail = picture.thumbnail_jpeg;
  // An empty file is no picture, and has no content identity to keep.
  if (again.fingerprint.size == 0) return content;
  content.picture.image = picture.image_hash;
  if (picture.metadata && picture.metadata->taken) content.picture.taken = *picture.metadata->taken;
  if (picture.perceptual) {
    content.picture.perceptual = picture.perceptual->upright();
    content.lookalike = fullcat::LookalikeQuery{picture.perceptual->turns};
  }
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

// What the catalogue holds of each entry before the add: only where an answer can differ from the
// store's own (a fingerprint to compare, a full name's spelling), in slices of one read.
std::vector<std::optional<fullcat::CheckAnswer>> LookBefore(
    StoreStatuses& told, std::span<const fullcat::NewEntry> entries, const std::vector<names::CatalogueName>& splits,
    std::span<const std::optional<fullcat::LookalikeQuery>> lookalikes, const PrepareQuestion& prepare) {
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
      slice.emplace();
      inSlice = 0;
    }
    ++inSlice;
    const std::optional<fullcat::LookalikeQuery> lookalike = i < lookalikes.size() ? lookalikes[i] : std::nullopt;
    fullcat::CheckedFile file{entries[i].fingerprint, entries[i].picture, lookalike};
    if (lookalike && prepare) prepare(file);
    before[i] = fullcat::Check(entries[i].name, file);
    told.Add(before[i]->status);
  }
  return before;
}

// Look-alikes among the batch's own pictures: each picture that the catalogue knew nothing like is
// looked for among those before it in the batch under other names, as the catalogue's are. Gives,
// by entry, the earlier entry that it looks like.
std::vector<std::optional<std::size_t>> TellBatchLookalikes(std::span<const fullcat::NewEntry> entries,
                                                            const std::vector<names::CatalogueName>& splits,
                                                            std::span<const std::optional<fullcat::LookalikeQuery>> lookalikes,
                                                            std::vector<std::optional<fullcat::CheckAnswer>>& before) {
  std::vector<std::optional<std::size_t>> like(entries.size());
  std::vector<std::uint64_t> looks;
  std::vector<std::uint32_t> ids;
  for (std::size_t i = 0; i < entries.size() && i < lookalikes.size(); ++i) {
    if (entries[i].picture.perceptual && lookalikes[i]) {
      looks.push_back(*entries[i].picture.perceptual);
      ids.push_back(static_cast<std::uint32_t>(i));
    }
  }
  if (looks.size() < 2) return like;
  const pictures::LookalikeIndex batch(looks, ids);
  for (std::uint32_t i : ids) {
    std::optional<fullcat::CheckAnswer>& held = before[i];
    if (held && held->result != fullcat::CheckResult::Absent && held->result != fullcat::CheckResult::Changed) continue;
    pictures::PerceptualHashes turns;
    turns.turns = lookalikes[i]->turns;
    for (const pictures::LookalikeIndex::Match& match : batch.FindAnyTurn(turns, fullcat::kLookalikeBits)) {
      if (match.id >= i || splits[match.id].key == splits[i].key) continue;
      if (!fullcat::MayBeOnePicture(entries[i].picture.taken, entries[match.id].picture.taken)) continue;
      fullcat::CheckAnswer answer = held.value_or(fullcat::CheckAnswer{});
      answer.result = fullcat::CheckResult::Similar;
      answer.other = entries[match.id].name;
      held = std::move(answer);
      like[i] = match.id;
      break;
    }
  }
  return like;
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

// A name's identity in the catalogue: an 8.3 name's picid, a full name's key.
std::string IdentityOf(const names::CatalogueName& split) {
  return split.kind == names::NameKind::EightThree ? "8" + split.base : "F" + split.key;
}

using ContentKey = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;

// The content of a fingerprint that another file may be a copy of: none for an empty file.
std::optional<ContentKey> CopyableContent(const std::optional<names::Fingerprint>& print) {
  if (!print || print->size == 0) return std::nullopt;
  return ContentKey{print->size, print->hash.high, print->hash.low};
}

// Tells the entries of one batch in order, from what the catalogue held before it and what the
// batch's earlier entries brought.
class BatchTeller {
 public:
  BatchTeller(std::span<const fullcat::NewEntry> entries, const std::vector<names::CatalogueName>& splits,
              const std::vector<std::optional<fullcat::CheckAnswer>>& before,
              const std::vector<std::optional<std::size_t>>& like)
      : entries_(entries), splits_(splits), before_(before), like_(like) {}

  AddAnswer Tell(std::size_t i, fullcat::AddResult result) {
    const names::CatalogueName& split = splits_[i];
    if (result == fullcat::AddResult::Invalid || split.problem != names::NameProblem::None) {
      return told_.emplace_back(AddAnswer{AddVerdict::Invalid, {}, {}});
    }
    const auto [named, firstTime] = firstOfName_.emplace(IdentityOf(split), i);
    AddAnswer answer;
    switch (result) {
      case fullcat::AddResult::Added: answer = New(i, AddVerdict::Added); break;
      case fullcat::AddResult::AddedPicture:
        answer = New(i, AddVerdict::AddedPicture);
        // The name as it stands catalogued: as the batch's first file of it made it, or as found.
        answer.catalogued = firstTime ? (before_[i] ? before_[i]->entry : std::nullopt)
                                      : std::optional(AddedEntry(entries_[named->second], splits_[named->second]));
        break;
      case fullcat::AddResult::Duplicate: answer = firstTime ? Known(i) : Repeat(i, named->second); break;
      case fullcat::AddResult::Invalid:
      case fullcat::AddResult::Failed: answer.verdict = AddVerdict::Failed; break;
    }
    return told_.emplace_back(std::move(answer));
  }

 private:
  // Catalogued now: a copy when the same picture was catalogued before under another name, or came
  // with an earlier file; a look-alike of a catalogued picture; else as the store made it.
  AddAnswer New(std::size_t i, AddVerdict made) {
    AddAnswer answer{made, {}, {}};
    const std::optional<fullcat::CheckAnswer>& held = before_[i];
    const std::optional<ContentKey> content = CopyableContent(entries_[i].fingerprint);
    const std::optional<names::ContentHash>& image = entries_[i].picture.image;
    if (held && held->result == fullcat::CheckResult::Copy) {
      answer = {AddVerdict::Copy, {}, held->other, held->other_entry};
    } else if (const std::optional<std::size_t> earlier = EarlierOfSamePicture(content, image)) {
      answer = {AddVerdict::Copy, {}, entries_[*earlier].name, CataloguedAs(*earlier)};
    } else if (held && held->result == fullcat::CheckResult::Similar) {
      answer = {AddVerdict::Similar, {}, held->other, held->other_entry};
      if (i < like_.size() && like_[i].has_value()) answer.other_entry = CataloguedAs(like_[i].value());
    }
    if (content) firstOfContent_.emplace(*content, i);
    if (image) firstOfImage_.emplace(std::pair{image->high, image->low}, i);
    return answer;
  }

  // The entry that the name of the batch's earlier entry j stands catalogued as after the batch:
  // as the catalogue held it before, or as the batch's first file of that name made it.
  fullcat::Entry CataloguedAs(std::size_t j) const {
    if (before_[j] && before_[j]->entry) return *before_[j]->entry;
    const auto first = firstOfName_.find(IdentityOf(splits_[j]));
    const std::size_t made = first != firstOfName_.end() ? first->second : j;
    return AddedEntry(entries_[made], splits_[made]);
  }

  std::optional<std::size_t> EarlierOfSamePicture(const std::optional<ContentKey>& content,
                                                  const std::optional<names::ContentHash>& image) const {
    if (content) {
      if (const auto at = firstOfContent_.find(*content); at != firstOfContent_.end()) return at->second;
    }
    if (image) {
      if (const auto at = firstOfImage_.find(std::pair{image->high, image->low}); at != firstOfImage_.end()) return at->second;
    }
    return std::nullopt;
  }

  // Catalogued before the batch: the store's answer, with the entry it was found as.
  AddAnswer Known(std::size_t i) {
    const std::optional<fullcat::CheckAnswer>& held = before_[i];
    return {AddVerdict::Duplicate, held ? held->entry : std::nullopt, {}};
  }

  // The same picture under a name that an earlier entry of the batch had (a different one would
  // have been added beside it): the entry that the batch left.
  AddAnswer Repeat(std::size_t i, std::size_t first) {
    const AddVerdict earlier = told_[first].verdict;
    if (earlier == AddVerdict::Failed) return {AddVerdict::Failed, {}, {}};  // the batch that made it failed
    if (earlier == AddVerdict::Duplicate || earlier == AddVerdict::Invalid) return Known(i);
    return {AddVerdict::Duplicate, AddedEntry(entries_[first], splits_[first]), {}};
  }

  std::span<const fullcat::NewEntry> entries_;
  const std::vector<names::CatalogueName>& splits_;
  const std::vector<std::optional<fullcat::CheckAnswer>>& before_;
  const std::vector<std::optional<std::size_t>>& like_;  // the earlier entry each looks like
  std::vector<AddAnswer> told_;
  std::map<std::string, std::size_t> firstOfName_;  // by the identity the store gives a name
  std::map<ContentKey, std::size_t> firstOfContent_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> firstOfImage_;
};

// Whether the catalogue held, before the batch, a picture under another name that looks like the
// entry's.
bool LooksLikeCatalogued(const std::optional<fullcat::CheckAnswer>& held) {
  return held && held->result == fullcat::CheckResult::Similar;
}

// Adds entries as one batch and tells each, from what the catalogue held of them before (before,
// by entry) and what the batch's earlier entries brought. The add's failures go to told.
std::vector<AddAnswer> AddAndTell(StoreStatuses& told, std::span<const fullcat::NewEntry> entries,
                                  const std::vector<names::CatalogueName>& splits,
                                  std::span<const std::optional<fullcat::LookalikeQuery>> lookalikes,
                                  std::vector<std::optional<fullcat::CheckAnswer>> before) {
  const std::vector<std::optional<std::size_t>> like = TellBatchLookalikes(entries, splits, lookalikes, before);
  const fullcat::Answer<std::vector<fullcat::AddResult>> added = fullcat::Add(entries);
  told.Add(added.status);
  const std::vector<fullcat::AddResult>& results = added.result;

  BatchTeller teller(entries, splits, before, like);
  std::vector<AddAnswer> answers;
  answers.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    answers.push_back(teller.Tell(i, i < results.size() ? results[i] : fullcat::AddResult::Failed));
  }
  return answers;
}

}  // namespace

fullcat::Answer<std::vector<AddAnswer>> AddToCatalogue(std::span<const fullcat::NewEntry> entries,
                                                       std::span<const std::optional<fullcat::LookalikeQuery>> lookalikes,
                                                       const PrepareQuestion& prepare, AddOptions options) {
  fullcat::Answer<std::vector<AddAnswer>> answer;
  std::vector<names::CatalogueName> splits;
  splits.reserve(entries.size());
  for (const fullcat::NewEntry& entry : entries) splits.push_back(names::SplitFileName(entry.name));
  std::vector<std::optional<fullcat::CheckAnswer>> before = LookBefore(answer.status, entries, splits, lookalikes, prepare);
  if (options.lookalikes == LookalikeRule::Add || std::none_of(before.begin(), before.end(), LooksLikeCatalogued)) {
    answer.result = AddAndTell(answer.status, entries, splits, lookalikes, std::move(before));
    return answer;
  }

  // The look-alikes are left out of the batch, which is made of the others, in their order.
  std::vector<AddAnswer>& answers = answer.result;
  answers.resize(entries.size());
  std::vector<fullcat::NewEntry> kept;
  std::vector<names::CatalogueName> keptSplits;
  std::vector<std::optional<fullcat::LookalikeQuery>> keptLookalikes;
  std::vector<std::optional<fullcat::CheckAnswer>> keptBefore;
  std::vector<std::size_t> keptAt;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (LooksLikeCatalogued(before[i])) {
      answers[i] = {AddVerdict::LeftOut, {}, before[i]->other, before[i]->other_entry};
      continue;
    }
    kept.push_back(entries[i]);
    keptSplits.push_back(splits[i]);
    keptLookalikes.push_back(i < lookalikes.size() ? lookalikes[i] : std::nullopt);
    keptBefore.push_back(std::move(before[i]));
    keptAt.push_back(i);
  }
  if (kept.empty()) return answer;
  std::vector<AddAnswer> told = AddAndTell(answer.status, kept, keptSplits, keptLookalikes, std::move(keptBefore));
  for (std::size_t k = 0; k < told.size(); ++k) answers[keptAt[k]] = std::move(told[k]);
  return answer;
}

std::vector<AddAnswer> AddToCatalogue(HWND hwnd, std::span<const fullcat::NewEntry> entries,
                                      std::span<const std::optional<fullcat::LookalikeQuery>> lookalikes,
                                      const PrepareQuestion& prepare, AddOptions options) {
  fullcat::Answer<std::vector<AddAnswer>> answer = AddToCatalogue(entries, lookalikes, prepare, options);
  ShowStatus(hwnd, answer.status);
  return std::move(answer.result);
}
