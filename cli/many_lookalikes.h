#pragma once
// Look-alike questions for a command that asks about many pictures (a card: check, add, import).
// The store answers one from its indexes in milliseconds, since each of the thousands of blocks a
// question looks up is a seek of its own, unless the catalogue's index of looks kept as a file
// covers it (store/detail/lookalike_file.h). So once a command has asked about enough pictures
// that reading every look of the catalogue costs less, that file is made, and answers the
// questions that follow, the looks that the command itself adds included. Where it cannot be made,
// the command reads every look once into an index of its own (pictures/lookalike_index.h), and
// the store then reads only the rows of the looks it finds. That index holds the catalogue as it
// was when it was made: a command that changes the catalogue itself says so (Forget). Pictures
// that another program adds meanwhile are not looked alike until the next command, as a check in
// slices reads each slice apart anyway.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "pictures/lookalike_index.h"
#include "store/full_catalogue.h"

class ManyLookalikes {
 public:
  // Points file.nearby_looks at the catalogued looks near file's, once the index is made (and
  // makes it when this question is the one that pays for it); leaves file as it is before. The
  // pointer holds until the next call. Gives back the store's failures it met (reading the looks,
  // counting the entries), after which the store's indexes answer.
  StoreStatuses Prepare(fullcat::CheckedFile& file);
  // The command changed the catalogue: the index is made again when it is next worth it.
  void Forget();

 private:
  std::size_t asked_ = 0;
  std::optional<std::size_t> worth_;  // how many questions pay for reading every look
  bool failed_ = false;               // the looks could not be read: the store's indexes answer
  bool tried_file_ = false, from_file_ = false;  // whether the file was made, and answers
  std::optional<pictures::LookalikeIndex> index_;
  std::vector<std::uint64_t> looks_, nearby_;
};
