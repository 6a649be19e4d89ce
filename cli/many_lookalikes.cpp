#include "cli/many_lookalikes.h"

#include <algorithm>
#include <numeric>


namespace {

// A question of the store's indexes costs about as much as reading 20,000 looks into an index
// (measured at a million pictures: 5 to 8 ms against 0.3 us a look, bench/store/lookalike_bench),
// and no fewer than this many are asked of them first.
constexpr std::size_t kLooksPerQuestion = 20000;
constexpr std::size_t kFewestQuestions = 16;

}  // namespace

StoreStatuses ManyLookalikes::Prepare(fullcat::CheckedFile& file) {
  StoreStatuses told;
  if (!file.lookalike || failed_) return told;
  ++asked_;
  if (!index_) {
    if (!worth_) {
      const fullcat::Answer<std::int64_t> counted = fullcat::CountEntries();
      told.Add(counted.status);
      const std::int64_t entries = counted.result;
      worth_ = std::max(kFewestQuestions, entries > 0 ? static_cast<std::size_t>(entries) / kLooksPerQuestion : 0);
    }
    if (asked_ <= *worth_) return told;
    // The catalogue's index of looks kept as a file, made now when none covers it, answers
    // every further question as the store's own (fullcat::Check reads it).
    if (!tried_file_) {
      tried_file_ = true;
      from_file_ = fullcat::LooksKeptApart();
    }
    if (from_file_) return told;
    told.Add(fullcat::LooksOfCatalogue(&looks_));
    if (told.failed()) {
      failed_ = true;
      return told;
    }
    std::vector<std::uint32_t> ids(looks_.size());
    std::iota(ids.begin(), ids.end(), std::uint32_t{0});
    index_.emplace(looks_, ids);
  }
  pictures::PerceptualHashes turns;
  turns.turns = file.lookalike->turns;
  nearby_.clear();
  for (const pictures::LookalikeIndex::Match& match : index_->FindAnyTurn(turns, fullcat::kLookalikeBits))
    nearby_.push_back(looks_[match.id]);
  std::sort(nearby_.begin(), nearby_.end());
  nearby_.erase(std::unique(nearby_.begin(), nearby_.end()), nearby_.end());
  file.nearby_looks = &nearby_;
  return told;
}

void ManyLookalikes::Forget() {
  // The file holds what the command adds as well: the looks logged after it are read with it.
  index_.reset();
  looks_.clear();
  asked_ = 0;
  worth_.reset();
}
