#pragma once
// The SQLite VFS through which the companion store reaches its files.

// The name to pass to sqlite3_open_v2, registering the VFS on first use; nullptr for SQLite's own.
const char* CompanionVfsName();
