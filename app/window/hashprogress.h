#pragma once
// Fingerprints the files that the Add Files dialog is about to add, on every core, and shows how
// far it has got once that takes longer than a moment: a small box over the dialog with the
// files and bytes read so far and a Cancel button. Cancel stops the files being read at their
// next block and leaves the others unread; what was read before keeps its fingerprint.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "names/fingerprint.h"
#include "platform/kernel/wintypes.h"
#include "platform/user/resources.h"

// The box's template (not registered: it is run from here alone) and the ids of its lines.
inline constexpr int kHashFilesLineId = 201;
inline constexpr int kHashBytesLineId = 202;
extern const DialogTemplate HASHBOX;

struct HashOutcome {
  std::vector<names::FingerprintResult> results;  // one per path, in order
  std::vector<std::vector<std::uint8_t>> thumbnails;  // one per path: a JPEG, or empty (not decoded)
  bool cancelled = false;                         // the user pressed Cancel before the end
};

// The fingerprints of the files at paths (host paths), and while thumbnails are kept
// (store/thumbnails.h) the thumbnail of each picture, decoded in the same read. The box, owned by owner, appears only
// when the work is not done within a moment, so that a few small files add as quietly as ever.
HashOutcome FingerprintWithProgress(HWND owner, std::span<const std::string> paths);

// The two lines of the box for a state of the work.
std::string HashFilesLine(const names::HashProgress& progress);
std::string HashBytesLine(std::uint64_t bytes, std::uint64_t total);
