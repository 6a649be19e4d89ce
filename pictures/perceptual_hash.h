#pragma once
// A perceptual fingerprint of a picture: 64 bits that stay nearly the same when the picture is
// recompressed, resized or converted, and differ in about half their bits between different
// pictures. Made from the picture squeezed to 32 x 32 grey (see picture_reducer.h): its discrete
// cosine transform, of which the 63 lowest frequencies but the mean are kept, each as one bit
// (above their median or not), and a 64th bit for whether the picture is brighter than mid-grey.
// Two pictures look alike when their fingerprints differ in at most kLookalikeDistance bits.
//
// A turned copy has other low frequencies, so a picture is looked for in all four of its turns:
// the fingerprints of the picture turned a quarter, a half and three quarters come with it. Only
// the upright one need be kept.

#include <array>
#include <bit>
#include <cstdint>

#include "pictures/picture_reducer.h"

namespace pictures {

// The most bits in which two fingerprints of one picture may differ. Measured on 36 real
// photographs (bench/pictures/lookalike_trial.sh): their 17 usual forms (retagged, stripped,
// recompressed, resized to 1/4, converted, turned) came within 6 bits of the camera JPEG, and
// the nearest two different photographs were 17 apart, but for a stereo pair of one scene taken
// a moment apart (6), which is a look-alike as a burst's frames are. 8 leaves room on both sides
// and keeps a look-up in the index fast (three keys, each looked at within 2 bits).
inline constexpr int kLookalikeDistance = 8;

struct PerceptualHashes {
  // turns[k]: the fingerprint of the picture turned k quarters clockwise; turns[0] is the
  // picture as it is meant to be seen.
  std::array<std::uint64_t, 4> turns{};
  std::uint64_t upright() const { return turns[0]; }
};

// The fingerprint of a grey square that already stands the right way up.
std::uint64_t PerceptualHash(const GreySquare& grey);

// The fingerprints of its four turns.
PerceptualHashes PerceptualHashesOf(const GreySquare& upright);

inline int HammingDistance(std::uint64_t a, std::uint64_t b) { return std::popcount(a ^ b); }

}  // namespace pictures
