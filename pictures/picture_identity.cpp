/*
 * Turns a picture's bytes into its identity with one decode that serves several ends. The first
 * bytes choose the format, the metadata supplies the orientation, and the format's own decoder
 * yields the image hash while a reducer averages its rows. Those averages, turned upright, become
 * the perceptual hashes and, when asked, the thumbnail. The entry points for one file and for many
 * pass the same in-memory function to the shared file readers.
 */
#include "pictures/picture_identity.h"

#include "pictures/heif_picture.h"
#include "pictures/jpeg_picture.h"
#include "pictures/picture_files.h"
#include "pictures/png_picture.h"
#include "pictures/raw_picture.h"
#include "pictures/tiff_picture.h"
#include "pictures/webp_picture.h"

namespace pictures {
namespace {

// The decoded picture as the reducer has it, with the turn it needs to stand upright.
struct Decoded {
  bool rows = false;
  int orientation = 1;
};

// Sets the image hash in identity and says whether the reducer got the rows. No hash tells
// Identify that this is no picture after all; a hash with rows false tells it that the picture is
// known but could not be decoded, which costs only the perceptual hashes and the thumbnail.
Decoded DecodeInto(std::span<const std::uint8_t> bytes, PictureIdentity& identity, PictureReducer& reducer,
                   const DecodeLimits& limits) {
  const int exif_orientation = identity.metadata ? identity.metadata->orientation : 1;
  switch (identity.format) {
    case PictureFormat::Jpeg:
      if (const auto layout = ReadJpegLayout(bytes)) {
        identity.image_hash = layout->image_hash;
        return {DecodeJpegReduced(bytes, *layout, reducer, limits), exif_orientation};
      }
      return {};
    case PictureFormat::Png:
      identity.image_hash = PngImageHash(bytes);
      if (!identity.image_hash) return {};
      return {DecodePng(bytes, reducer, limits), exif_orientation};
    case PictureFormat::Webp:
      identity.image_hash = WebpImageHash(bytes);
      if (!identity.image_hash) return {};
      return {DecodeWebp(bytes, reducer, limits), exif_orientation};
    case PictureFormat::Heif:
      if (const auto heif = DecodeHeif(bytes, reducer, limits)) {
        identity.image_hash = heif->image_hash;
        return {heif->rows, 1};  // libheif has turned it already, by the container's own marks
      }
      return {};
    case PictureFormat::Tiff:
    case PictureFormat::Raw:
      // The first bytes cannot tell a plain TIFF from a raw built on it, so libraw is asked first,
      // and its yes changes the format to Raw.
      if (const auto raw = DecodeRaw(bytes, reducer, limits)) {
        identity.format = PictureFormat::Raw;
        identity.image_hash = raw->image_hash;
        return {raw->rows, raw->orientation};
      }
      // DecodeRaw gives nothing only before it touches the reducer, so the TIFF decode starts on a
      // fresh one. A file sniffed as Raw has no second reading.
      if (identity.format == PictureFormat::Tiff) {
        identity.image_hash = TiffImageHash(bytes);
        if (identity.image_hash) return {DecodeTiff(bytes, reducer, limits), exif_orientation};
      }
      return {};
    case PictureFormat::None:
      break;
  }
  return {};
}

PictureIdentity Identify(std::span<const std::uint8_t> bytes, const IdentifyOptions& options) {
  PictureIdentity identity;
  if (bytes.empty()) return identity;
  // A span's first() must not ask for more than there is, so a 10-byte file is sniffed on its 10
  // bytes.
  identity.format = SniffPictureFormat(bytes.first(bytes.size() < kFormatSniffBytes ? bytes.size() : kFormatSniffBytes));
  if (identity.format == PictureFormat::None) return identity;
  identity.metadata = ReadPictureMetadata(bytes);
  if (!identity.metadata) identity.metadata = PictureMetadata{};  // a picture exiv2 cannot read says nothing

  PictureReducer reducer(options.thumbnail_side);
  const Decoded decoded = DecodeInto(bytes, identity, reducer, options.limits);
  if (!identity.image_hash) {  // not the picture its signature promised
    identity = PictureIdentity{};
    return identity;
  }
  if (decoded.rows) {
    identity.perceptual = PerceptualHashesOf(Oriented(reducer.Grey(), decoded.orientation));
    if (options.thumbnail) {
      // A thumbnail that cannot be encoded stays empty and leaves the rest of the identity as it
      // is.
      if (auto jpeg = EncodeJpeg(Oriented(reducer.Thumbnail(), decoded.orientation))) identity.thumbnail_jpeg = std::move(*jpeg);
    }
  }
  return identity;
}

}  // namespace

PictureIdentity IdentifyPicture(std::span<const std::uint8_t> bytes, const IdentifyOptions& options) {
  try {
    return Identify(bytes, options);
  } catch (...) {  // out of memory in a decoder's or the reducer's buffers: no picture identity
    return PictureIdentity{};
  }
}

namespace {

// The shared readers expect an optional, in which nothing means that there are no decoders. Here
// they are linked in, so there is a value even for a file that is no picture.
std::optional<PictureIdentity> IdentifyLinked(std::span<const std::uint8_t> bytes, const IdentifyOptions& options) {
  return IdentifyPicture(bytes, options);
}

}  // namespace

PictureFileResult IdentifyPictureFile(const std::string& path, const IdentifyOptions& options) {
  return IdentifyPictureFileBy(IdentifyLinked, path, options);
}

std::vector<PictureFileResult> IdentifyPictureFiles(std::span<const std::string> paths, const IdentifyOptions& options,
                                                    const names::HashOptions& pool) {
  return IdentifyPictureFilesBy(IdentifyLinked, paths, options, pool);
}

}  // namespace pictures
