#pragma once
// The host-file table (platform/kernel/hostfiles.h) as the calls through which fingerprints read
// files (names/fingerprint.h), so that what a test does to the table, and the fault hooks, reach
// hashing too: opens and reads count as the kernel's (fileio.h). Each call goes to the table in
// use when it is made.

#include "names/fingerprint.h"

names::FileReader& HostFilesForFingerprints();
