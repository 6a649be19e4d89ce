// The one entry of the module of picture decoders (and of a program that links them in): every
// other symbol of the module stays inside it.

#include "pictures/decoder_table.h"

namespace {

std::optional<pictures::PictureMetadata> MetadataOfFile(const std::string& path) {
  return pictures::ReadPictureMetadata(path);
}

constexpr pictures::DecoderTable kTable{
    pictures::kDecoderBuild, pictures::kIdentitySize, pictures::kOptionsSize, pictures::kMetadataSize,
    pictures::IdentifyPicture, MetadataOfFile,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const pictures::DecoderTable* tavrolin_picture_decoders() {
  return &kTable;
}
