/*
 * Handles TIFF bytes in two independent ways. TiffImageHash walks the first directory with its own
 * bounds-checked reader, hashing the tags that define pixels as it meets them and then each strip
 * or tile in index order. DecodeTiff instead gives the bytes to libtiff through callbacks on a
 * memory cursor, and passes the picture on as RGB rows, band by band from the top.
 */
#include "pictures/tiff_picture.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "pictures/image_data_hash.h"

namespace pictures {
namespace {

// U16 and U32 index the bytes without a check, so the caller must have established the range
// first, with Has or by the file's minimum size.
class TiffReader {
 public:
  TiffReader(std::span<const std::uint8_t> bytes, bool little) : bytes_(bytes), little_(little) {}
  // Compares by subtraction because at + length could wrap for huge values taken from the file.
  bool Has(std::uint64_t at, std::uint64_t length) const { return at <= bytes_.size() && length <= bytes_.size() - at; }
  std::uint32_t U16(std::size_t at) const {
    return little_ ? bytes_[at] | bytes_[at + 1] << 8 : bytes_[at] << 8 | bytes_[at + 1];
  }
  std::uint32_t U32(std::size_t at) const {
    return little_ ? U16(at) | U16(at + 2) << 16 : U16(at) << 16 | U16(at + 2);
  }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  std::span<const std::uint8_t> bytes_;
  bool little_;
};

// A size of 0 marks an unknown type, which makes TiffImageHash skip the entry.
std::uint32_t TypeSize(std::uint32_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
  }
}

// The tags that decide what the pixels are.
bool DefinesPixels(std::uint32_t tag) {
  // Adding or removing a number here changes the hash of each file that carries that tag.
  switch (tag) {
    case 256: case 257: case 258: case 259: case 262: case 266: case 277: case 278: case 284: case 317:
    case 320: case 322: case 323: case 338: case 339: case 347: case 530: case 531:
      return true;
    default:
      return false;
  }
}

struct Entry {
  std::uint32_t tag = 0, type = 0, count = 0;
  // Points into the directory entry itself when the values fit in four bytes, otherwise to where
  // the entry's offset leads.
  std::size_t value_at = 0;  // where its values are
};

std::vector<std::uint64_t> Values(const TiffReader& tiff, const Entry& entry) {
  std::vector<std::uint64_t> values;
  // Piece offsets and lengths are read as 16-bit (3) or 32-bit (4) numbers. Another type gives an
  // empty list, which the caller notices because its size differs from the entry's count.
  if (entry.type != 3 && entry.type != 4) return values;
  values.reserve(entry.count);
  for (std::uint32_t i = 0; i < entry.count; ++i) {
    values.push_back(entry.type == 3 ? tiff.U16(entry.value_at + 2 * i) : tiff.U32(entry.value_at + 4 * i));
  }
  return values;
}

constexpr std::uint32_t kMaxEntries = 4096;
// Bounds the lists made by Values: 1,048,576 entries of eight bytes are 8 MiB each.
constexpr std::uint32_t kMaxPieces = 1u << 20;

}  // namespace

std::optional<names::ContentHash> TiffImageHash(std::span<const std::uint8_t> bytes) {
  // Eight bytes cover the whole header, so the reads at 2 and 4 below need no Has.
  if (bytes.size() < 8) return std::nullopt;
  const bool little = bytes[0] == 'I' && bytes[1] == 'I';
  if (!little && !(bytes[0] == 'M' && bytes[1] == 'M')) return std::nullopt;
  const TiffReader tiff(bytes, little);
  if (tiff.U16(2) != 42) return std::nullopt;
  const std::uint32_t ifd = tiff.U32(4);
  if (!tiff.Has(ifd, 2)) return std::nullopt;
  const std::uint32_t count = tiff.U16(ifd);
  // The ull constants widen the sums to 64 bits; a directory offset near the top of 32 bits would
  // otherwise wrap and pass the check.
  if (count > kMaxEntries || !tiff.Has(ifd + 2ull, 12ull * count)) return std::nullopt;

  // The label differs by byte order because tag values are hashed as raw bytes, not as numbers.
  ImageDataHasher hasher(little ? "tiff-le" : "tiff-be");
  if (!hasher.ok()) return std::nullopt;
  Entry offsets, lengths;
  bool sized = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = ifd + 2 + 12 * static_cast<std::size_t>(i);
    Entry entry{tiff.U16(at), tiff.U16(at + 2), tiff.U32(at + 4), at + 8};
    const std::uint64_t size = static_cast<std::uint64_t>(TypeSize(entry.type)) * entry.count;
    // Two values of type 3 take 4 bytes and stay inside the entry at at + 8; three take 6, so
    // those four bytes hold an offset instead.
    if (size > 4) entry.value_at = tiff.U32(at + 8);
    // An unusable entry is passed over, not fatal by itself. If it held the piece offsets or
    // lengths, the count check after the loop refuses the file.
    if (TypeSize(entry.type) == 0 || !tiff.Has(entry.value_at, size)) continue;
    // Strips and tiles share the same two slots, so the rest of the function need not know which
    // the file uses.
    if (entry.tag == 273 || entry.tag == 324) offsets = entry;
    else if (entry.tag == 279 || entry.tag == 325) lengths = entry;
    else if (DefinesPixels(entry.tag)) {
      if (entry.tag == 256 || entry.tag == 257) sized = true;
      // Tag and type go in before the value, so equal bytes under different tags do not hash
      // alike. The digest also depends on the order in which the directory lists them.
      hasher.AddNumber(entry.tag);
      hasher.AddNumber(entry.type);
      hasher.Add(bytes.data() + entry.value_at, static_cast<std::size_t>(size));
    }
  }
  // The piece limit has to be tested before Values reserves memory for that many entries.
  if (!sized || offsets.count == 0 || offsets.count != lengths.count || offsets.count > kMaxPieces) return std::nullopt;
  const std::vector<std::uint64_t> starts = Values(tiff, offsets), sizes = Values(tiff, lengths);
  if (starts.size() != offsets.count || sizes.size() != lengths.count) return std::nullopt;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (!tiff.Has(starts[i], sizes[i])) return std::nullopt;  // a strip beyond the end: not this picture whole
    // Hashing the length marks where each piece ends: pieces of 3 and 5 bytes differ from 5 and 3.
    // The offsets are left out, so moving the data within the file keeps the hash.
    hasher.AddNumber(sizes[i]);
    hasher.Add(bytes.data() + starts[i], static_cast<std::size_t>(sizes[i]));
  }
  return hasher.Digest();
}

}  // namespace pictures

namespace pictures {
namespace {

// The handle libtiff passes back to each callback; reading and seeking share the position in it.
struct MemoryFile {
  std::span<const std::uint8_t> bytes;
  std::uint64_t at = 0;
};

// Gives a short count at the end of the data and 0 beyond it.
tmsize_t ReadMemory(thandle_t handle, void* out, tmsize_t count) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (count < 0 || file->at >= file->bytes.size()) return 0;
  const auto n = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), file->bytes.size() - file->at);
  std::memcpy(out, file->bytes.data() + file->at, static_cast<std::size_t>(n));
  file->at += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t WriteNothing(thandle_t, void*, tmsize_t) { return 0; }
toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  const std::uint64_t base = whence == SEEK_CUR ? file->at : whence == SEEK_END ? file->bytes.size() : 0;
  // A backward seek arrives as a wrapped unsigned offset and the sum wraps back: 100 plus 2^64 -
  // 10 gives 90. A position past the end is accepted, and ReadMemory then returns 0.
  file->at = base + offset;
  return file->at;
}
int CloseNothing(thandle_t) { return 0; }
toff_t SizeOfMemory(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
// Returning 1 tells libtiff the message is dealt with, so its global handler does not print it.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff's largest single allocation, and the most pixels of one band of rows asked of it.
constexpr tmsize_t kMaxTiffAllocation = 256 << 20;
// At four bytes a pixel, this holds the raster to 64 MiB.
constexpr std::uint64_t kMaxBandPixels = 16 << 20;

struct Tiff {
  TIFF* tiff = nullptr;
  ~Tiff() {
    if (tiff) TIFFClose(tiff);
  }
};

}  // namespace

bool DecodeTiff(std::span<const std::uint8_t> bytes, PictureReducer& reducer, const DecodeLimits& limits) {
  // Declared before the Tiff object so that it outlives it: TIFFClose may still use the handle.
  MemoryFile file{bytes, 0};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return false;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
  // "m": no mapping of the file (it is memory already), "h": the header only, directories later.
  Tiff tiff{TIFFClientOpenExt("picture", "rm", &file, ReadMemory, WriteNothing, SeekMemory, CloseNothing,
                              SizeOfMemory, nullptr, nullptr, options)};
  TIFFOpenOptionsFree(options);
  if (tiff.tiff == nullptr) return false;
  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff.tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.tiff, TIFFTAG_IMAGELENGTH, &height) ||
      !WithinLimits(width, height, limits)) {
    return false;
  }
  char message[1024];
  if (!TIFFRGBAImageOK(tiff.tiff, message)) return false;
  TIFFRGBAImage image{};
  // The 0 lets libtiff carry on past a strip or tile it cannot decode instead of stopping at the
  // first error.
  if (!TIFFRGBAImageBegin(&image, tiff.tiff, 0, message)) return false;
  image.req_orientation = ORIENTATION_TOPLEFT;  // rows as stored, top first

  // Bands of whole strips or tiles where they are not too large, so each is decoded once.
  std::uint32_t band = 64;
  std::uint32_t rows_per_piece = 0;
  if (TIFFIsTiled(tiff.tiff) ? TIFFGetField(tiff.tiff, TIFFTAG_TILELENGTH, &rows_per_piece)
                             : TIFFGetFieldDefaulted(tiff.tiff, TIFFTAG_ROWSPERSTRIP, &rows_per_piece)) {
    // At width 4000, strips of 128 rows make 512,000 pixels and are taken as the band. One strip
    // of 4000 rows at width 6000 makes 24,000,000, over the limit, so the band stays 64.
    if (rows_per_piece > 0 && static_cast<std::uint64_t>(rows_per_piece) * width <= kMaxBandPixels) band = rows_per_piece;
  }
  band = std::min(std::max<std::uint32_t>(band, 1), height);
  // Reached only by very wide pictures: at width 300,000, 64 rows are too many and the band
  // becomes 55.
  if (static_cast<std::uint64_t>(band) * width > kMaxBandPixels) band = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(kMaxBandPixels / width));
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(band) * width);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  reducer.Start(static_cast<int>(width), static_cast<int>(height));
  bool ok = true;
  for (std::uint32_t y = 0; y < height && ok; y += band) {
    // The last band may be shorter: height 100 with a band of 64 gives 64 rows, then 36.
    const std::uint32_t rows = std::min(band, height - y);
    image.row_offset = static_cast<int>(y);
    image.col_offset = 0;
    ok = TIFFRGBAImageGet(&image, raster.data(), width, rows) != 0;
    for (std::uint32_t r = 0; r < rows && ok; ++r) {
      const std::uint32_t* pixels = raster.data() + static_cast<std::size_t>(r) * width;
      for (std::uint32_t x = 0; x < width; ++x) {
        // libtiff packs each pixel into one 32-bit word; the alpha in it is dropped.
        row[3 * x] = static_cast<std::uint8_t>(TIFFGetR(pixels[x]));
        row[3 * x + 1] = static_cast<std::uint8_t>(TIFFGetG(pixels[x]));
        row[3 * x + 2] = static_cast<std::uint8_t>(TIFFGetB(pixels[x]));
      }
      reducer.AddRow(row.data(), 3);
    }
  }
  // Frees what TIFFRGBAImageBegin set up, which is why a failed band ends the loop through ok
  // rather than by returning.
  TIFFRGBAImageEnd(&image);
  return ok && reducer.Complete();
}

}  // namespace pictures
