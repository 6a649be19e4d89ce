#pragma once
// What the module of picture decoders hands its program: one C entry, found by name, that returns
// a table of the calls into it. The program and the module are built together from the same
// sources; the table tells the build it comes from, so that a module left from another build is
// refused rather than called with other layouts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "pictures/metadata.h"
#include "pictures/picture_identity.h"

namespace pictures {

struct DecoderTable {
  const char* build;  // kDecoderBuild of the module's build
  std::size_t identity_size, options_size, metadata_size;  // the layouts it was built with
  PictureIdentity (*identify)(std::span<const std::uint8_t> bytes, const IdentifyOptions& options);
  std::optional<PictureMetadata> (*metadata_of_file)(const std::string& path);
};

// The version of the house and the layouts, as both sides compare them.
inline constexpr const char* kDecoderBuild = TAVROLIN_DECODER_BUILD;
inline constexpr std::size_t kIdentitySize = sizeof(PictureIdentity), kOptionsSize = sizeof(IdentifyOptions),
                             kMetadataSize = sizeof(PictureMetadata);

// The module's file name, and the name of its entry.
inline constexpr const char* kDecoderModuleFile = "tavrolin-pictures.so";
inline constexpr const char* kDecoderEntryName = "tavrolin_picture_decoders";

}  // namespace pictures

// The entry: defined by the module, and by a program that links the decoders in (the tests).
extern "C" const pictures::DecoderTable* tavrolin_picture_decoders();
