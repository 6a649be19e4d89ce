#include "pictures/perceptual_hash.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictures {
namespace {

constexpr int kKept = 8;  // frequencies kept along each axis

// cos((2x + 1) u pi / 64) for the kept frequencies u and every x.
struct CosineTable {
  double at[kKept][kGreySide];
  CosineTable() {
    for (int u = 0; u < kKept; ++u) {
      for (int x = 0; x < kGreySide; ++x) {
        at[u][x] = std::cos((2 * x + 1) * u * std::numbers::pi / (2 * kGreySide));
      }
    }
  }
};
const CosineTable kCosine;

}  // namespace

std::uint64_t PerceptualHash(const GreySquare& grey) {
  // The transform along rows, then along columns, for the kept frequencies only.
  double rows[kGreySide][kKept];
  for (int y = 0; y < kGreySide; ++y) {
    for (int u = 0; u < kKept; ++u) {
      double sum = 0;
      for (int x = 0; x < kGreySide; ++x) sum += grey.pixels[y * kGreySide + x] * kCosine.at[u][x];
      rows[y][u] = sum;
    }
  }
  double coefficients[kKept * kKept];
  for (int v = 0; v < kKept; ++v) {
    for (int u = 0; u < kKept; ++u) {
      double sum = 0;
      for (int y = 0; y < kGreySide; ++y) sum += rows[y][u] * kCosine.at[v][y];
      coefficients[v * kKept + u] = sum;
    }
  }
  // A frequency the picture does not have comes out as rounding noise, whose sign would depend on
  // the compiler and the processor: it counts as none, so a flat picture has the same
  // fingerprint everywhere. (A change of one grey level over the picture weighs about 500.)
  for (double& c : coefficients) {
    if (std::abs(c) < 1e-3) c = 0.0;
  }
  // Bits 0..62: the frequencies but the mean (coefficients[0]), against their median.
  double sorted[kKept * kKept - 1];
  std::copy(coefficients + 1, coefficients + kKept * kKept, sorted);
  std::nth_element(sorted, sorted + 31, sorted + 63);
  const double median = sorted[31];
  std::uint64_t hash = 0;
  for (int i = 1; i < kKept * kKept; ++i) {
    if (coefficients[i] > median) hash |= std::uint64_t{1} << (i - 1);
  }
  // Bit 63: brighter than mid-grey; the mean is the sum over 1024 pixels.
  if (coefficients[0] > 127.5 * kGreySide * kGreySide) hash |= std::uint64_t{1} << 63;
  return hash;
}

PerceptualHashes PerceptualHashesOf(const GreySquare& upright) {
  PerceptualHashes hashes;
  // EXIF orientation 6 shows a stored picture turned a quarter clockwise, 3 a half, 8 three quarters.
  constexpr int kTurn[4] = {1, 6, 3, 8};
  for (int k = 0; k < 4; ++k) hashes.turns[static_cast<std::size_t>(k)] = PerceptualHash(Oriented(upright, kTurn[k]));
  return hashes;
}

}  // namespace pictures
