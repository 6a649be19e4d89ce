// picture_hashes FILE...: one line per file, tab-separated: the file, its picture format (or
// "-"), the identity of its image data, the perceptual fingerprints of its four turns (upright
// first) and the seconds its identification took. The benchmark scripts read it; with
// -j N it works on N files at once and prints in the order given.

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <atomic>
#include <vector>

#include "pictures/picture_identity.h"

int main(int argc, char** argv) {
  unsigned threads = 1;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-j") == 0 && i + 1 < argc) {
      threads = static_cast<unsigned>(std::atoi(argv[++i]));
    } else {
      paths.emplace_back(argv[i]);
    }
  }
  if (threads == 0) threads = std::thread::hardware_concurrency();
  std::vector<std::string> lines(paths.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < paths.size(); i = next++) {
      const auto start = std::chrono::steady_clock::now();
      const auto result = pictures::IdentifyPictureFile(paths[i]);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const auto& picture = result.picture;
      std::string line = paths[i] + "\t";
      line += picture.format == pictures::PictureFormat::None ? "-" : std::string(pictures::PictureFormatName(picture.format));
      line += "\t" + (picture.image_hash ? picture.image_hash->Hex() : std::string("-"));
      for (int turn = 0; turn < 4; ++turn) {
        char text[24];
        if (picture.perceptual) {
          std::snprintf(text, sizeof text, "\t%016" PRIx64, picture.perceptual->turns[static_cast<std::size_t>(turn)]);
        } else {
          std::snprintf(text, sizeof text, "\t-");
        }
        line += text;
      }
      char time[32];
      std::snprintf(time, sizeof time, "\t%.4f", seconds);
      lines[i] = line + time;
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& thread : pool) thread.join();
  for (const auto& line : lines) std::puts(line.c_str());
  return 0;
}
