#pragma once
// Fingerprints the files that the Add Files dialog is about to add, on every core, and shows how
// far it has got once that takes longer than a moment: a small box over the dialog with the
// files and bytes read so far and a Cancel button. Cancel stops the files being read at their
// next block and leaves the others unread; what was read before keeps its fingerprint.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "names/fingerprint.h"
#include "pictures/picture_identity.h"
#include "platform/kernel/wintypes.h"
#include "platform/user/resources.h"

// The box's template (not registered: it is run from here alone) and the ids of its lines.
inline constexpr int kHashFilesLineId = 201;
inline constexpr int kHashBytesLineId = 202;
extern const DialogTemplate HASHBOX;

struct HashOutcome {
  std::vector<names::FingerprintResult> results;  // one per path, in order
  // One per path: the picture's identity (and its thumbnail while thumbnails are kept), for a
  // picture that was read and decoded, or its failure when its decoders could not be loaded;
  // nothing for any other file, or after a Cancel.
  std::vector<std::optional<pictures::PictureFileResult>> pictures;
  bool cancelled = false;                         // the user pressed Cancel before the end
};

// The fingerprints of the files at paths (host paths), and then the identity of each picture among
// them (pictures/picture_identity.h), decoded under the same box and Cancel, with its thumbnail
// while thumbnails are kept (store/thumbnails.h). The box, owned by owner, appears only
// when the work is not done within a moment, so that a few small files add as quietly as ever.
HashOutcome FingerprintWithProgress(HWND owner, std::span<const std::string> paths);

// The two lines of the box for a state of the work.
std::string HashFilesLine(const names::HashProgress& progress);
std::string HashBytesLine(std::uint64_t bytes, std::uint64_t total);
