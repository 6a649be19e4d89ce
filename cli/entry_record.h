#pragma once
// The line that info and list --long write for one catalogued entry: "NAME EXT DATE", and
// "SIZE HASH" after them when the entry has a fingerprint (the file existed when it was added).

#include "cli/commands.h"
#include "store/full_catalogue.h"

// Writes entry's line (with --json, "taken" too when the picture says when it was taken). An 8.3
// entry's extension and date are its stored record's fields, byte for byte as they have always
// been printed; a further picture's are its own. Returns false when that record could not be read (the
// store has shown why).
bool WriteEntryRecord(const fullcat::Entry& entry, Output& io);
