#pragma once
// The rows that LB_DIR and CB_DIR add: files, folders and drives of the kernel's drive map, found
// for a DOS pattern such as "C:\tavro\*.*". No Qt here, so the listing can be measured alone.

#include <string_view>
#include <vector>

#include "platform/user/controls.h"

namespace user_internal {

// Whether a file name matches the last component of a pattern: "*" any run, "?" exactly one
// character, letters without regard to case. A pattern with a dot matches the name's part before
// its last dot and the part after it separately (a name without a dot has an empty extension, so
// "*.*" matches it); a pattern without a dot matches the whole name.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

// The rows for the DDL_* attributes and the pattern, in the order files, folders (the parent entry
// first), drives; each group sorted by CompareListText. Empty when the folder cannot be read.
std::vector<ListRow> DirectoryRows(unsigned attributes, std::string_view dosPattern);

}  // namespace user_internal
