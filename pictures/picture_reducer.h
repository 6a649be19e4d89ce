#pragma once
// Takes a decoded picture row by row, as a decoder hands it out, and keeps only two small
// averages of it: a 32 x 32 grey square (the picture squeezed to it whatever its shape, from
// which the perceptual fingerprint is made) and a colour miniature of the picture's own shape
// (the thumbnail). Each output pixel is the mean of the input pixels over its area, so a picture
// and a smaller copy of it give nearly the same averages, and the whole picture is never held.

#include <cstdint>
#include <vector>

namespace pictures {

inline constexpr int kGreySide = 32;

struct GreySquare {
  float pixels[kGreySide * kGreySide] = {};  // row by row, 0..255
};

struct RgbImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // RGB, row by row
};

class PictureReducer {
 public:
  // thumbnail_side: the long side of the colour miniature (smaller when the picture is smaller).
  explicit PictureReducer(int thumbnail_side = 160) : thumbnail_side_(thumbnail_side) {}

  // A decoder calls Start with the size of what it hands in, then AddRow exactly height times,
  // top to bottom, each row `width` pixels of `channels` bytes (1: grey, 3: RGB).
  void Start(int width, int height);
  void AddRow(const std::uint8_t* row, int channels);

  // True once every row has come.
  bool Complete() const { return height_ > 0 && rows_done_ == height_; }

  // The averages, as stored (before any orientation is applied).
  GreySquare Grey() const;
  RgbImage Thumbnail() const;

  // Takes the averages that another reducer of the same thumbnail side made (in a decoder's child
  // process), so that Grey() and Thumbnail() give exactly what they gave there, and Complete().
  void Adopt(const GreySquare& grey, const RgbImage& thumbnail);
  int ThumbnailSide() const { return thumbnail_side_; }

 private:
  // For one axis: the span of output cells each input position adds to.
  struct Span {
    int first, last;  // output cells [first, last)
  };
  static std::vector<Span> Spans(int input, int output);

  int thumbnail_side_;
  int width_ = 0, height_ = 0, rows_done_ = 0;
  int thumb_width_ = 0, thumb_height_ = 0;
  std::vector<Span> grey_x_, grey_y_, thumb_x_, thumb_y_;
  std::vector<double> grey_sum_, thumb_sum_;            // sums per cell (thumb: 3 per cell)
  std::vector<std::uint32_t> grey_count_, thumb_count_;  // inputs per cell
  std::vector<std::uint8_t> grey_row_;
};

// Either average turned by an EXIF orientation (1..8) so that it stands as the picture is meant
// to be seen.
GreySquare Oriented(const GreySquare& grey, int orientation);
RgbImage Oriented(const RgbImage& image, int orientation);

}  // namespace pictures
