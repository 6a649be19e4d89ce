#pragma once
// Everything by which a picture file is known again, from one read of it: the fingerprint of its
// bytes (as names/fingerprint.h makes it), what it says about itself, the identity of its image
// data without its metadata, and the perceptual fingerprints of the decoded picture; and, when
// asked, a small JPEG thumbnail made from the same reduced decode.
//
// A file that is not a picture (or one too damaged to read as one) has the fingerprint of its
// bytes only. An empty file has no picture identity at all.
//
// Every decode is bounded (decode_limits.h): a hostile header is refused before its size is
// allocated, and no decoder is let exit, abort or throw. Safe to call from several threads.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "names/fingerprint.h"
#include "pictures/decode_limits.h"
#include "pictures/metadata.h"
#include "pictures/perceptual_hash.h"
#include "pictures/picture_format.h"

namespace pictures {

struct PictureIdentity {
  PictureFormat format = PictureFormat::None;
  std::optional<PictureMetadata> metadata;        // pictures only
  std::optional<names::ContentHash> image_hash;   // the image data without metadata
  std::optional<PerceptualHashes> perceptual;     // when the picture could be decoded
  std::vector<std::uint8_t> thumbnail_jpeg;       // when asked for and decoded; upright
};

struct IdentifyOptions {
  DecodeLimits limits;
  bool thumbnail = false;
  int thumbnail_side = 160;  // the long side, in pixels
};

// The picture identity of a file's bytes held in memory.
PictureIdentity IdentifyPicture(std::span<const std::uint8_t> bytes, const IdentifyOptions& options = {});

struct PictureFileResult {
  // Done, or why not (as for names::FingerprintFile: Failed with an errno, Changed while read).
  names::FingerprintStatus status = names::FingerprintStatus::Failed;
  int error = 0;
  names::Fingerprint fingerprint;  // the bytes', Done only
  PictureIdentity picture;         // Done only
};

// The file at path: read once (a picture into memory, up to kMaxPictureFileBytes; anything else
// is only hashed), with the same refusals of links, folders, FIFOs and devices as
// names::FingerprintFile and the same value of its fingerprint.
PictureFileResult IdentifyPictureFile(const std::string& path, const IdentifyOptions& options = {});

// The files at paths, on a pool of threads as names::FingerprintFiles hashes them: results in
// order; pool.threads, pool.progress (after each file, with the bytes of the files done) and
// pool.cancel (files not yet started come back Cancelled) as there; pool.block_bytes unused.
std::vector<PictureFileResult> IdentifyPictureFiles(std::span<const std::string> paths,
                                                    const IdentifyOptions& options = {},
                                                    const names::HashOptions& pool = {});

}  // namespace pictures
