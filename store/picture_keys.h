#pragma once
// What the catalogue keeps of a picture besides its bytes' fingerprint, computed once when it is
// added: the identity of its image data without metadata (a retagged or stripped copy has the
// same), its 64-bit perceptual fingerprint, upright (a recompressed, resized, converted or turned
// copy comes within a few bits of it), and when it was taken. A file that is not a picture has
// none of them; an empty file has no content identity at all.

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "names/fingerprint.h"

namespace fullcat {

// The most bits in which two perceptual fingerprints of one picture may differ (the pictures
// library measures and keeps the same bound as kLookalikeDistance).
inline constexpr int kLookalikeBits = 8;

struct PictureKeys {
  std::optional<names::ContentHash> image;  // the image data without metadata
  std::optional<std::uint64_t> perceptual;  // upright
  std::string taken;                        // "YYYY-MM-DDTHH:MM:SS", or empty when not known
  friend bool operator==(const PictureKeys&, const PictureKeys&) = default;
};

// A picture as a look-alike query gives it: its perceptual fingerprint in each of its four
// turns (turns[0] upright), so that a turned copy is found as well.
struct LookalikeQuery {
  std::array<std::uint64_t, 4> turns{};
};

inline int DifferingBits(std::uint64_t a, std::uint64_t b) { return std::popcount(a ^ b); }

// Whether two pictures whose looks are alike may be one picture, by when each was taken: a
// recompression, a resize, a conversion or a turn keeps the time the camera wrote, or loses it with
// the rest of the metadata, but never gets another. So two photographs taken at different moments
// are two pictures however alike they look: the frames of a burst, and the different photographs
// whose looks come within kLookalikeBits by chance, which a large catalogue makes likely (were
// looks spread evenly, about one new picture in a hundred would have such a neighbour among ten
// million). Where either time is not known, the looks alone decide.
inline bool MayBeOnePicture(const std::string& taken, const std::string& other_taken) {
  return taken.empty() || other_taken.empty() || taken == other_taken;
}

}  // namespace fullcat
