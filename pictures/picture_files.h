#pragma once
// The reading of picture files, with the decoding of their bytes handed in: each file is read once
// (a picture whole into memory, anything else only hashed), on a pool of threads for many files.
// Needs no decoder itself, so that a program reaches the decoders only for a file that begins as
// a picture. picture_identity.h and picture_module.h give it the decoders.

#include <cerrno>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "names/fingerprint.h"
#include "pictures/picture_identity.h"

namespace pictures {

// The error of a picture file whose decoders cannot be had.
inline constexpr int kNoDecodersError = ELIBACC;

// The picture identity of a picture file's bytes, or nothing when the decoders cannot be had: the
// file is then Failed with kNoDecodersError. Called from several threads at once.
using IdentifyBytes = std::optional<PictureIdentity> (*)(std::span<const std::uint8_t>, const IdentifyOptions&);

// IdentifyPictureFile and IdentifyPictureFiles of picture_identity.h, with identify for decoders.
PictureFileResult IdentifyPictureFileBy(IdentifyBytes identify, const std::string& path, const IdentifyOptions& options);
std::vector<PictureFileResult> IdentifyPictureFilesBy(IdentifyBytes identify, std::span<const std::string> paths,
                                                      const IdentifyOptions& options, const names::HashOptions& pool);

}  // namespace pictures
