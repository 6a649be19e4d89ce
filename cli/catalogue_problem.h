#pragma once
// Why a catalogue folder could not be opened, in the system's words. The store's coded message
// ("FCP005 error reopening data file") names neither the folder nor the cause; after it, the tool
// looks at the folder and its files itself and says which one it cannot use and why.

#include <optional>
#include <string>

#include "store/FCP.h"

// "cannot open FILE: REASON" for the first of the catalogue folder, its data file and its index
// file that a program with this access cannot use (a missing folder, one that is not a folder, a
// file it may not read or write), or nothing when they all look usable: the store then failed
// for a reason of its own (the lock is held, the files disagree), which its message says.
std::optional<std::string> CatalogueProblem(const std::string& folder, FcpAccess access);
