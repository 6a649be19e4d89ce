#pragma once
// The SQLite VFS through which the companion store reaches its files: the kernel's file calls
// (platform/kernel/fileio.h), so that what tests do to those calls (faults, power cuts) reaches it.

// The name to pass to sqlite3_open_v2, registering the VFS on first use; nullptr (SQLite's own)
// when it could not be registered.
const char* CompanionVfsName();
