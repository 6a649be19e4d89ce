#include "pictures/metadata.h"

#include <exiv2/exiv2.hpp>

#include <cctype>
#include <mutex>

#include "pictures/file_bytes.h"
#include "pictures/picture_format.h"

namespace pictures {
namespace {

// Enough of a file's start for exiv2 to tell its kind by its signature.
constexpr std::size_t kSniffBytes = 4096;  // more than kFormatSniffBytes

// exiv2's set-up that is not safe to run on several threads at once, done once; and its warnings
// about damaged files, which are the caller's business, silenced.
void PrepareExiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
    Exiv2::enableBMFF(true);  // HEIC, AVIF and CR3, which exiv2 reads only when asked to
  });
}

// exiv2 also reads videos and documents; only pictures count here. An ISO base media file is
// "image/generic" until its metadata is read, and stays so when it is neither HEIF, AVIF nor CR3
// (an MP4 or MOV video).
bool IsPicture(Exiv2::Image& image) { return image.mimeType().rfind("image/", 0) == 0; }
bool IsKnownPicture(Exiv2::Image& image) { return IsPicture(image) && image.mimeType() != "image/generic"; }

bool AllDigits(const std::string& text, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

int Number(const std::string& text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// "YYYY:MM:DD HH:MM:SS" (EXIF) or "YYYY-MM-DDTHH:MM:SS..." (XMP, which may go on with fractions
// and a zone, dropped here) as "YYYY-MM-DDTHH:MM:SS", when it is a real date and time.
std::optional<std::string> IsoLocalTime(const std::string& text) {
  if (text.size() < 19) return std::nullopt;
  const char date_mark = text[4];
  if ((date_mark != ':' && date_mark != '-') || text[7] != date_mark) return std::nullopt;
  if ((text[10] != ' ' && text[10] != 'T') || text[13] != ':' || text[16] != ':') return std::nullopt;
  if (!AllDigits(text, 0, 4) || !AllDigits(text, 5, 2) || !AllDigits(text, 8, 2) || !AllDigits(text, 11, 2) ||
      !AllDigits(text, 14, 2) || !AllDigits(text, 17, 2)) {
    return std::nullopt;
  }
  const int year = Number(text, 0, 4), month = Number(text, 5, 2), day = Number(text, 8, 2);
  const int hour = Number(text, 11, 2), minute = Number(text, 14, 2), second = Number(text, 17, 2);
  if (year == 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  std::string iso = text.substr(0, 19);
  iso[4] = iso[7] = '-';
  iso[10] = 'T';
  return iso;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

std::optional<std::string> ExifText(const Exiv2::ExifData& exif, const char* key) {
  const auto found = exif.findKey(Exiv2::ExifKey(key));
  if (found == exif.end()) return std::nullopt;
  return found->toString();
}

std::optional<std::string> XmpText(const Exiv2::XmpData& xmp, const char* key) {
  const auto found = xmp.findKey(Exiv2::XmpKey(key));
  if (found == xmp.end()) return std::nullopt;
  return found->toString();
}

std::optional<std::string> TakenTime(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp) {
  for (const char* key : {"Exif.Photo.DateTimeOriginal", "Exif.Image.DateTimeOriginal", "Exif.Photo.DateTimeDigitized"}) {
    if (const auto text = ExifText(exif, key)) {
      if (auto iso = IsoLocalTime(*text)) return iso;
    }
  }
  for (const char* key : {"Xmp.exif.DateTimeOriginal", "Xmp.photoshop.DateCreated", "Xmp.exif.DateTimeDigitized",
                          "Xmp.xmp.CreateDate"}) {
    if (const auto text = XmpText(xmp, key)) {
      if (auto iso = IsoLocalTime(*text)) return iso;
    }
  }
  return std::nullopt;
}

int Orientation(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp) {
  long value = 0;
  const auto found = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
  if (found != exif.end() && found->count() > 0) {
    value = found->toLong(0);
  } else if (const auto text = XmpText(xmp, "Xmp.tiff.Orientation")) {
    if (text->size() == 1 && std::isdigit(static_cast<unsigned char>((*text)[0]))) value = (*text)[0] - '0';
  }
  return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

std::optional<PictureMetadata> Read(std::span<const std::uint8_t> bytes) {
  PrepareExiv2();
  if (bytes.empty()) return std::nullopt;
  auto image = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
  if (image.get() == nullptr || !IsPicture(*image)) return std::nullopt;
  PictureMetadata metadata;
  try {
    image->readMetadata();
  } catch (...) {
    if (!IsKnownPicture(*image)) return std::nullopt;
    return metadata;  // a picture whose metadata is damaged: it says nothing about itself
  }
  if (!IsKnownPicture(*image)) return std::nullopt;
  const Exiv2::ExifData& exif = image->exifData();
  const Exiv2::XmpData& xmp = image->xmpData();
  metadata.taken = TakenTime(exif, xmp);
  metadata.camera_make = Trimmed(ExifText(exif, "Exif.Image.Make").value_or(""));
  metadata.camera_model = Trimmed(ExifText(exif, "Exif.Image.Model").value_or(""));
  metadata.orientation = Orientation(exif, xmp);
  return metadata;
}

}  // namespace

std::optional<PictureMetadata> ReadPictureMetadata(std::span<const std::uint8_t> bytes) {
  try {
    return Read(bytes);
  } catch (...) {  // exiv2 throws on what it cannot parse, and may run out of memory on a hostile file
    return std::nullopt;
  }
}

std::optional<PictureMetadata> ReadPictureMetadata(const std::string& path) {
  try {
    // The start tells whether the file is a picture at all, so that a video is never read whole.
    const auto start = ReadFileBytes(path, kSniffBytes);
    if (!start || start->empty()) return std::nullopt;
    PrepareExiv2();
    const auto kind = Exiv2::ImageFactory::open(start->data(), static_cast<long>(start->size()));
    if (kind.get() == nullptr || !IsPicture(*kind)) return std::nullopt;
    // An ISO base media file tells what it holds by its brands: a video is not read whole.
    if (kind->mimeType() == "image/generic" && SniffPictureFormat(*start) == PictureFormat::None) return std::nullopt;
    const auto bytes = ReadFileBytes(path, static_cast<std::size_t>(kMaxPictureFileBytes));
    if (!bytes) return std::nullopt;
    return Read(*bytes);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace pictures
