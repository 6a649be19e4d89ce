#pragma once
// The identity of a picture's image data without its metadata: an XXH3-128 hash over the parts
// of the file that make the picture, fed piece by piece, each format starting with a tag of its
// own so that the same bytes in two formats never give the same identity.

#include <xxhash.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "names/fingerprint.h"

namespace pictures {

class ImageDataHasher {
 public:
  explicit ImageDataHasher(std::string_view format_tag) : state_(XXH3_createState()) {
    if (state_) {
      XXH3_128bits_reset(state_.get());
      Add(format_tag.data(), format_tag.size());
    }
  }
  bool ok() const { return state_ != nullptr; }
  void Add(const void* data, std::size_t size) {
    if (state_ && size > 0) XXH3_128bits_update(state_.get(), data, size);
  }
  void AddNumber(std::uint64_t value) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    Add(bytes, sizeof bytes);
  }
  names::ContentHash Digest() const {
    const XXH128_hash_t digest = XXH3_128bits_digest(state_.get());
    return {digest.high64, digest.low64};
  }

 private:
  struct Free {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
  };
  std::unique_ptr<XXH3_state_t, Free> state_;
};

}  // namespace pictures
