// picture_hashes [-j N] FILE...: one line per file, tab-separated: the file, its picture format
// (or "-"), the identity of its image data and the perceptual fingerprints of its four turns
// (upright first). The benchmark scripts read it. The files are identified by
// pictures::IdentifyPictureFiles on N threads (every core when N is 0 or not given), as the
// catalogue will.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pictures/picture_identity.h"

int main(int argc, char** argv) {
  names::HashOptions pool;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-j") == 0 && i + 1 < argc) {
      pool.threads = static_cast<unsigned>(std::atoi(argv[++i]));
    } else {
      paths.emplace_back(argv[i]);
    }
  }
  const auto results = pictures::IdentifyPictureFiles(paths, {}, pool);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const auto& picture = results[i].picture;
    std::string line = paths[i] + "\t";
    line += picture.format == pictures::PictureFormat::None ? "-" : std::string(pictures::PictureFormatName(picture.format));
    line += "\t" + (picture.image_hash ? picture.image_hash->Hex() : std::string("-"));
    for (std::size_t turn = 0; turn < 4; ++turn) {
      char text[24];
      if (picture.perceptual) {
        std::snprintf(text, sizeof text, "\t%016" PRIx64, picture.perceptual->turns[turn]);
      } else {
        std::snprintf(text, sizeof text, "\t-");
      }
      line += text;
    }
    std::puts(line.c_str());
  }
  return 0;
}
