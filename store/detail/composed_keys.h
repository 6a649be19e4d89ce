#pragma once
// Full names catalogued before names were composed (NFC) before folding: a name spelt with
// combining marks ("e" and an acute accent) was keyed by that spelling, and the same name spelt
// composed ("é") now has another key, under which such a row is not found. A writer re-keys such
// rows once per store, and marks the store done; a row whose name is catalogued already under its
// new key (the two spellings were two entries) goes, and the row kept under that key stays as it
// is. Until a writer has done so, readers find such rows only in listings.

#include "store/detail/companion.h"

// Re-keys what needs it unless the store is marked done. Does nothing on failure: the next
// writer tries again, and a read that failed is reported by the calls that need it.
void ComposeOldKeys(companion::Store& store);
