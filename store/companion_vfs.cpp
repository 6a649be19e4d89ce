/*
 * Answers nullptr, so SQLite opens the companion store through its default VFS.
 */
#include "store/companion_vfs.h"

const char* CompanionVfsName() { return nullptr; }
