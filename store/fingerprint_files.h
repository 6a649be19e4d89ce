#pragma once
// The host-file table (platform/kernel/hostfiles.h) as the calls through which fingerprints read
// files (names/fingerprint.h), so that what a test does to the table reaches hashing too. Each
// call goes to the table in use when it is made.

#include "names/fingerprint.h"

names::FileReader& HostFilesForFingerprints();
