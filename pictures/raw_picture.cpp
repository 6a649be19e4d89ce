#include "pictures/raw_picture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libraw/libraw.h>

#include <cerrno>
#include <chrono>
#include <memory>

#include "pictures/image_data_hash.h"
#include "pictures/jpeg_picture.h"

namespace pictures {
namespace {

// libraw's turns (sizes.flip) in EXIF numbering.
int ExifOrientation(int flip) {
  switch (flip) {
    case 3: return 3;
    case 5: return 8;
    case 6: return 6;
    default: return 1;
  }
}

void IgnoreDataError(void*, const char*, int) {}

// What libraw finds in a file: where its parts lie, nothing it decoded.
struct RawLayout {
  bool raw = false;
  std::uint32_t width = 0, height = 0;
  int flip = 0;
  std::uint64_t data_offset = 0, data_size = 0, preview_offset = 0, preview_length = 0;
};

RawLayout ReadLayout(std::span<const std::uint8_t> bytes) {
  RawLayout layout;
  auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
  raw->imgdata.params.max_raw_memory_mb = 512;
  raw->set_dataerror_handler(IgnoreDataError, nullptr);  // libraw's own says so on standard error
  if (raw->open_buffer(const_cast<std::uint8_t*>(bytes.data()), bytes.size()) != LIBRAW_SUCCESS) return layout;
  const libraw_internal_data_t& internal = *raw->get_internal_data_pointer();
  layout.raw = true;
  layout.width = raw->imgdata.sizes.raw_width;
  layout.height = raw->imgdata.sizes.raw_height;
  layout.flip = raw->imgdata.sizes.flip;
  layout.data_offset = static_cast<std::uint64_t>(internal.unpacker_data.data_offset);
  layout.data_size = internal.unpacker_data.data_size;
  layout.preview_offset = static_cast<std::uint64_t>(internal.internal_data.toffset);
  layout.preview_length = raw->imgdata.thumbnail.tlength;
  return layout;
}

// libraw's parsers crash on some hostile files and have hung on others, so they run in a child
// process of their own, which shares the file's bytes as they are in memory (copy on write) and
// hands back only where the parts lie; it is killed when it takes too long. The child does
// nothing but libraw's parsing, a write and _exit.
constexpr auto kLayoutTime = std::chrono::seconds(10);

std::optional<RawLayout> ReadLayoutApart(std::span<const std::uint8_t> bytes) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(pipe_ends[0]);
    // A crash of libraw's here ends this child at once: no crash handler of the program's, no core.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(signal, SIG_DFL);
    const RawLayout layout = ReadLayout(bytes);
    const ssize_t written = ::write(pipe_ends[1], &layout, sizeof layout);
    ::_exit(written == static_cast<ssize_t>(sizeof layout) ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  RawLayout layout;
  std::size_t got = 0;
  const auto deadline = std::chrono::steady_clock::now() + kLayoutTime;
  while (got < sizeof layout) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{pipe_ends[0], POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    const ssize_t n = ::read(pipe_ends[0], reinterpret_cast<char*>(&layout) + got, sizeof layout - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the child ended without a word: it crashed
    got += static_cast<std::size_t>(n);
  }
  ::close(pipe_ends[0]);
  if (got < sizeof layout) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (got < sizeof layout) return std::nullopt;
  return layout;
}

}  // namespace

std::optional<RawDecoded> DecodeRaw(std::span<const std::uint8_t> bytes, PictureReducer& reducer,
                                    const DecodeLimits& limits) {
  const auto layout = ReadLayoutApart(bytes);
  if (!layout || !layout->raw || !WithinLimits(layout->width, layout->height, limits)) return std::nullopt;

  ImageDataHasher hasher("raw");
  if (!hasher.ok()) return std::nullopt;
  hasher.AddNumber(layout->width);
  hasher.AddNumber(layout->height);
  const std::uint64_t offset = layout->data_offset, length = layout->data_size;
  if (offset == 0 || offset >= bytes.size()) return std::nullopt;
  // Where libraw does not know the data's length, it runs to the end of the file, as in the
  // formats that do not say.
  hasher.Add(bytes.data() + offset,
             static_cast<std::size_t>(length > 0 && length <= bytes.size() - offset ? length : bytes.size() - offset));
  RawDecoded decoded{hasher.Digest(), false, ExifOrientation(layout->flip)};

  // The JPEG preview is taken from the file as it lies and decoded here. libraw's own unpacking
  // of previews is not used: it copies them, and decodes some with warnings on standard error.
  const std::uint64_t preview_at = layout->preview_offset, preview_length = layout->preview_length;
  if (preview_at > 0 && preview_length >= 4 && preview_at < bytes.size() && preview_length <= bytes.size() - preview_at &&
      bytes[preview_at] == 0xFF && bytes[preview_at + 1] == 0xD8) {
    const auto preview = bytes.subspan(static_cast<std::size_t>(preview_at), static_cast<std::size_t>(preview_length));
    if (const auto found = ReadJpegLayout(preview)) decoded.rows = DecodeJpegReduced(preview, *found, reducer, limits);
  }
  return decoded;
}

}  // namespace pictures
