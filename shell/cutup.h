#pragma once
// Folder paths and folder-list rows taken apart as text, in place. No Qt and no platform calls,
// so that they can be fuzzed.

#include <span>

#include "platform/kernel/wintypes.h"

// Room for the component offsets of a path: CutUp records at most 9 of them.
inline constexpr int kCutUpSlots = 10;
inline constexpr int kCutUpMost = 9;

// Whether CutUp first blanks out a drive row's brackets ("[-" and "-]").
enum class CutUpBrackets {
  Strip,  // a drive row "[-c-]" gives the one component "c"
  Keep,   // a folder path: a folder named "x-]" or "[-y" keeps its name whole
};

// Splits the terminated text xin in place at its backslashes and returns the number of components
// (0 to 9). offtbl[0] to offtbl[count - 1] receive the start positions of the components, each now
// a terminated text inside xin. Backslashes are overwritten with terminators; the ninth component
// runs to the end of the text, later backslashes included. "\tavro\pics\" gives tavro and pics,
// the root "\" gives none.
int CutUp(LPSTR xin, std::span<int, kCutUpSlots> offtbl, CutUpBrackets brackets = CutUpBrackets::Strip);

// Trims a folder-list row in place to the bare folder name: every leading blank or "-", in any
// mix, and every trailing blank go. "----\x20misc\x20" gives "misc".
void TrimFolderRow(LPSTR row);
