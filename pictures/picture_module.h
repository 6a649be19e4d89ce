#pragma once
// The picture decoders as the window and the command-line tool reach them: in a module of their
// own (tavrolin-pictures.so), loaded on the first file that begins as a picture. exiv2 and the
// decoders bring some thirty shared libraries, whose loading and binding would otherwise come
// before every command, also one that reads no picture; a lookup of a name at ten million takes
// less than that.
//
// The module is looked for at one place relative to the running program (/proc/self/exe), the
// same in the build tree and where it is installed: TAVROLIN_DECODER_MODULE_DIR below the
// program's folder. A program that links the decoders in (the tests) uses those and loads nothing.
//
// When the module cannot be loaded, or is of another build, each picture file fails with
// kNoDecodersError (picture_files.h) and ReadPictureMetadata says nothing, and LoadProblem tells
// why; files that are not pictures are read as ever.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "names/fingerprint.h"
#include "pictures/metadata.h"
#include "pictures/picture_files.h"
#include "pictures/picture_identity.h"

namespace pictures::module {

// As pictures::IdentifyPictureFile, IdentifyPictureFiles and ReadPictureMetadata (path).
PictureFileResult IdentifyPictureFile(const std::string& path, const IdentifyOptions& options = {});
std::vector<PictureFileResult> IdentifyPictureFiles(std::span<const std::string> paths,
                                                    const IdentifyOptions& options = {},
                                                    const names::HashOptions& pool = {});
std::optional<PictureMetadata> ReadPictureMetadata(const std::string& path);

// Why the decoders could not be had, once a picture needed them: "cannot load the picture
// decoders: ..." with the loader's own words. Nothing before, and when they were loaded.
std::optional<std::string> LoadProblem();

}  // namespace pictures::module
