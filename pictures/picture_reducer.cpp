/*
 * Shrinks a picture to two small grids of averages while its rows stream past. Start works out
 * which output cells each input column and row falls in, AddRow adds every pixel to the sums and
 * counts of its cells, and Grey and Thumbnail divide the one by the other. Adopt fills the same
 * sums from finished averages, so the same two methods give them back. The Oriented functions then
 * build turned copies, looking up for each output pixel where it lies in the stored picture.
 */
#include "pictures/picture_reducer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace pictures {

std::vector<PictureReducer::Span> PictureReducer::Spans(int input, int output) {
  // Output cell d covers inputs [d * input / output, (d + 1) * input / output), at least one of
  // them: a picture smaller than the output has each input in several cells.
  std::vector<Span> spans(static_cast<std::size_t>(input), Span{output, 0});
  // Each span starts empty, with first at output and last at 0, so that min and max can widen it.
  // From 100 inputs to 32 cells, cell 0 takes inputs 0 to 2 and cell 1 takes 3 to 5; from 16
  // inputs, input 0 goes to cells 0 and 1.
  for (int d = 0; d < output; ++d) {
    // The product is taken in 64 bits, since a large side times the output size could overflow an
    // int.
    const auto lo = static_cast<int>(static_cast<std::int64_t>(d) * input / output);
    const auto hi = std::max(lo + 1, static_cast<int>(static_cast<std::int64_t>(d + 1) * input / output));
    for (int x = lo; x < hi && x < input; ++x) {
      spans[static_cast<std::size_t>(x)].first = std::min(spans[static_cast<std::size_t>(x)].first, d);
      spans[static_cast<std::size_t>(x)].last = std::max(spans[static_cast<std::size_t>(x)].last, d + 1);
    }
  }
  return spans;
}

// Both sizes must be at least 1, as each may be a divisor. All sums and counts are reset, so a
// reducer can be started again for another picture.
void PictureReducer::Start(int width, int height) {
  width_ = width;
  height_ = height;
  rows_done_ = 0;
  if (width >= height) {
    thumb_width_ = std::min(width, thumbnail_side_);
    // The short side follows the long one: 4000 x 3000 with a side of 160 becomes 160 x 120. The
    // floor of 1 keeps very flat pictures from vanishing: 5000 x 10 would round to a height of 0.
    thumb_height_ = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * thumb_width_ / width)));
  } else {
    thumb_height_ = std::min(height, thumbnail_side_);
    thumb_width_ = std::max(1, static_cast<int>(std::lround(static_cast<double>(width) * thumb_height_ / height)));
  }
  grey_x_ = Spans(width, kGreySide);
  grey_y_ = Spans(height, kGreySide);
  thumb_x_ = Spans(width, thumb_width_);
  thumb_y_ = Spans(height, thumb_height_);
  grey_sum_.assign(kGreySide * kGreySide, 0.0);
  grey_count_.assign(kGreySide * kGreySide, 0);
  thumb_sum_.assign(static_cast<std::size_t>(thumb_width_) * thumb_height_ * 3, 0.0);
  thumb_count_.assign(static_cast<std::size_t>(thumb_width_) * thumb_height_, 0);
  grey_row_.resize(static_cast<std::size_t>(width));
}

void PictureReducer::AddRow(const std::uint8_t* row, int channels) {
  // rows_done_ is the index into the row spans, so surplus rows are dropped here before they could
  // read past the end.
  if (rows_done_ >= height_) return;
  const Span gy = grey_y_[static_cast<std::size_t>(rows_done_)];
  const Span ty = thumb_y_[static_cast<std::size_t>(rows_done_)];
  ++rows_done_;
  for (int x = 0; x < width_; ++x) {
    const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * channels;
    // Any channel count other than 3 is read as grey, from the first byte of each pixel.
    const int r = p[0], g = channels == 3 ? p[1] : p[0], b = channels == 3 ? p[2] : p[0];
    // Rec. 601 luma, as JPEG's own grey is.
    const double grey = 0.299 * r + 0.587 * g + 0.114 * b;
    const Span gx = grey_x_[static_cast<std::size_t>(x)];
    // In a picture larger than the square a pixel adds to one cell; in one of 16 x 16 it adds to a
    // block of 2 x 2, so that no cell stays empty.
    for (int cy = gy.first; cy < gy.last; ++cy) {
      for (int cx = gx.first; cx < gx.last; ++cx) {
        grey_sum_[static_cast<std::size_t>(cy * kGreySide + cx)] += grey;
        ++grey_count_[static_cast<std::size_t>(cy * kGreySide + cx)];
      }
    }
    const Span tx = thumb_x_[static_cast<std::size_t>(x)];
    for (int cy = ty.first; cy < ty.last; ++cy) {
      for (int cx = tx.first; cx < tx.last; ++cx) {
        const std::size_t cell = static_cast<std::size_t>(cy) * thumb_width_ + cx;
        thumb_sum_[cell * 3] += r;
        thumb_sum_[cell * 3 + 1] += g;
        thumb_sum_[cell * 3 + 2] += b;
        ++thumb_count_[cell];
      }
    }
  }
}

GreySquare PictureReducer::Grey() const {
  GreySquare grey;
  for (std::size_t i = 0; i < grey_sum_.size(); ++i) {
    // A cell that no row has reached yet has a count of 0 and comes out black instead of dividing
    // by zero.
    grey.pixels[i] = grey_count_[i] ? static_cast<float>(grey_sum_[i] / grey_count_[i]) : 0.0f;
  }
  return grey;
}

RgbImage PictureReducer::Thumbnail() const {
  RgbImage image{thumb_width_, thumb_height_, std::vector<std::uint8_t>(thumb_sum_.size())};
  for (std::size_t cell = 0; cell < thumb_count_.size(); ++cell) {
    for (int c = 0; c < 3; ++c) {
      const double mean = thumb_count_[cell] ? thumb_sum_[cell * 3 + c] / thumb_count_[cell] : 0.0;
      // Rounded to the nearest value, not cut off: a mean of 127.5 becomes 128.
      image.pixels[cell * 3 + c] = static_cast<std::uint8_t>(std::lround(std::clamp(mean, 0.0, 255.0)));
    }
  }
  return image;
}

void PictureReducer::Adopt(const GreySquare& grey, const RgbImage& thumbnail) {
  // Equal, nonzero heights and row counts make Complete() true and make AddRow ignore further
  // rows. The true picture size is not kept.
  width_ = height_ = rows_done_ = 1;
  thumb_width_ = thumbnail.width;
  thumb_height_ = thumbnail.height;
  grey_sum_.assign(std::begin(grey.pixels), std::end(grey.pixels));
  // With a count of 1 the division changes nothing, and both floats and bytes pass through double
  // exactly, so the averages come back bit for bit.
  grey_count_.assign(grey_sum_.size(), 1);
  thumb_sum_.assign(thumbnail.pixels.begin(), thumbnail.pixels.end());
  thumb_count_.assign(thumb_sum_.size() / 3, 1);
}

namespace {

// Where the output pixel (x, y) of a picture oriented for viewing is found in the stored one of
// width w and height h.
void Source(int orientation, int x, int y, int w, int h, int& sx, int& sy) {
  // With orientation 6 and a stored picture of 4 x 3, the output is 3 x 4 and its top left pixel
  // comes from (0, 2), the stored bottom left. Values outside 1 to 8 leave the picture as stored.
  switch (orientation) {
    case 2: sx = w - 1 - x; sy = y; break;           // mirrored left to right
    case 3: sx = w - 1 - x; sy = h - 1 - y; break;   // upside down
    case 4: sx = x; sy = h - 1 - y; break;           // mirrored top to bottom
    case 5: sx = y; sy = x; break;                   // transposed
    case 6: sx = y; sy = h - 1 - x; break;           // to be turned a quarter clockwise
    case 7: sx = w - 1 - y; sy = h - 1 - x; break;   // transversed
    case 8: sx = w - 1 - y; sy = x; break;           // to be turned a quarter anticlockwise
    default: sx = x; sy = y; break;
  }
}

bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace

// A square keeps its shape under every turn, so unlike the colour overload this one has no sides
// to swap.
GreySquare Oriented(const GreySquare& grey, int orientation) {
  GreySquare out;
  for (int y = 0; y < kGreySide; ++y) {
    for (int x = 0; x < kGreySide; ++x) {
      int sx = 0, sy = 0;
      Source(orientation, x, y, kGreySide, kGreySide, sx, sy);
      out.pixels[y * kGreySide + x] = grey.pixels[sy * kGreySide + sx];
    }
  }
  return out;
}

RgbImage Oriented(const RgbImage& image, int orientation) {
  RgbImage out;
  out.width = SwapsSides(orientation) ? image.height : image.width;
  out.height = SwapsSides(orientation) ? image.width : image.height;
  out.pixels.resize(image.pixels.size());
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      int sx = 0, sy = 0;
      Source(orientation, x, y, image.width, image.height, sx, sy);
      // The source index steps by the stored width and the target index by the turned one; they
      // differ when the sides are swapped.
      const std::size_t from = (static_cast<std::size_t>(sy) * image.width + sx) * 3;
      const std::size_t to = (static_cast<std::size_t>(y) * out.width + x) * 3;
      for (int c = 0; c < 3; ++c) out.pixels[to + c] = image.pixels[from + c];
    }
  }
  return out;
}

}  // namespace pictures
