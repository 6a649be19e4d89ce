#pragma once
// A small camera card made for the import tests: two rolled-over folders, a raw file with its
// JPEG, a video with its thumbnail, a counter that restarted, a file that is no picture, and
// pictures that say when they were taken and pictures that do not.

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include "names/fingerprint.h"
#include "tests/support/exif_blocks.h"
#include "tests/support/temp_home.h"

namespace import_test {

// A JPEG as far as its metadata goes, taken at taken ("YYYY:MM:DD HH:MM:SS") by a Canon, with
// body to tell pictures apart.
inline std::string Jpeg(const std::string& taken, const std::string& body) {
  using picture_test::Segment;
  return "\xFF\xD8" + Segment(0xE1, picture_test::ExifPayload({"Canon", "Canon EOS R5", 1, taken, ""})) +
         Segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) + body + "\xFF\xD9";
}

// Sets the modification time of path to a local time.
inline void SetLocalTime(const std::string& path, int year, int month, int day, int hour) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_isdst = -1;
  const timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Writes the card under home's "card" and returns its path. extra pictures of size bytes each
// make it larger (for the tests that stop it halfway).
inline std::string WriteCard(const TempHome& home, int extra = 0, std::size_t size = 0) {
  home.write("card/DCIM/100CANON/IMG_0001.JPG", Jpeg("2024:06:01 10:11:12", "first shot"));
  home.write("card/DCIM/100CANON/IMG_0001.CR2", "raw of the first shot");
  home.write("card/DCIM/100CANON/IMG_0002.JPG", Jpeg("2024:06:01 10:20:00", "second shot"));
  SetLocalTime(home.write("card/DCIM/100CANON/MVI_0003.MOV", "a video"), 2024, 6, 2, 12);
  SetLocalTime(home.write("card/DCIM/100CANON/MVI_0003.THM", "its thumbnail"), 2024, 6, 2, 12);
  home.write("card/DCIM/100CANON/M0100.CTG", "the camera's own catalogue");
  // The counter restarted in the next folder, on the same day.
  home.write("card/DCIM/101CANON/IMG_0001.JPG", Jpeg("2024:06:01 15:00:00", "after the restart"));
  for (int i = 0; i < extra; ++i) {
    std::string digits = std::to_string(1000 + i);
    home.write("card/DCIM/102CANON/PIC_" + digits + ".JPG",
               Jpeg("2024:07:0" + std::to_string(1 + i % 3) + " 09:00:00", std::string(size, static_cast<char>('a' + i % 26)) + digits));
  }
  return home.host("card");
}

// Every file under folder by its path below it, with its content hash (a link or anything else
// that is not a regular file as "not a file").
inline std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory() && !it->is_symlink()) continue;
    const std::string relative = std::filesystem::relative(it->path(), folder).string();
    names::FingerprintResult read = names::FingerprintFile(it->path().string());
    tree[relative] = read.status == names::FingerprintStatus::Done ? read.fingerprint.hash.Hex() : "not a file";
  }
  return tree;
}

}  // namespace import_test
