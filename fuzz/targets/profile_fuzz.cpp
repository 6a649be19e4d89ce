// The private-profile service on any INI file: reading never writes past the buffer and always
// terminates it; a write of a plain key and value reads back as written, leaves every other key
// as it read before, and never breaks the file for the next reader.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/targets/fuzz_check.h"
#include "platform/kernel/profile.h"

namespace {

std::string file;

// Reads key (or, for a null key, the key list) into a buffer of exactly size bytes.
std::string Get(const char* section, const char* key, int size) {
  std::unique_ptr<char[]> out(new char[static_cast<std::size_t>(std::max(size, 1))]);
  std::memset(out.get(), '#', static_cast<std::size_t>(std::max(size, 1)));
  const int copied = GetPrivateProfileString(section, key, "default", out.get(), size, file.c_str());
  if (size <= 0) {
    FUZZ_CHECK(copied == 0);
    return {};
  }
  FUZZ_CHECK(copied >= 0 && copied < size);
  FUZZ_CHECK(out[static_cast<std::size_t>(copied)] == '\0');
  if (key) FUZZ_CHECK(std::strlen(out.get()) == static_cast<std::size_t>(copied));
  return std::string(out.get(), static_cast<std::size_t>(copied));
}

// A plain name for a section or key: letters only, 1 to 8 of them.
std::string PlainName(std::uint8_t byte, const char* fallback) {
  std::string name;
  for (int i = 0; i <= byte % 8; ++i) name += static_cast<char>('a' + (byte * (i + 3)) % 26);
  return name.empty() ? fallback : name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  file = FuzzFolder("ini") + "/TEST.INI";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (file.empty()) LLVMFuzzerInitialize(nullptr, nullptr);
  if (size < 4) return 0;
  const int bufferSize = data[0] % 40;
  const std::string section = PlainName(data[1], "s");
  const std::string key = PlainName(data[2], "k");
  // The value: up to the first line break of the rest, without its edge blanks (which a read trims).
  const std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::size_t split = rest.find('\x01');
  std::string value = rest.substr(0, std::min(split, rest.find_first_of("\r\n\0", 0, 3)));
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
  const std::string content = split == std::string::npos ? rest : rest.substr(split + 1);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
  }

  // Reads of every kind with a small buffer, of names the file may or may not hold.
  Get(section.c_str(), key.c_str(), bufferSize);
  Get(section.c_str(), nullptr, bufferSize);
  Get(nullptr, nullptr, bufferSize);
  Get("TavroLin", "homedir", bufferSize);

  // A write reads back, and another key of the same section keeps what it read.
  const std::string other = key == "zz" ? "yy" : "zz";
  const std::string otherBefore = Get(section.c_str(), other.c_str(), 4096);
  const std::string sectionsBefore = Get(nullptr, nullptr, 65536);
  FUZZ_CHECK(WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file.c_str()) == TRUE);
  FUZZ_CHECK(Get(section.c_str(), key.c_str(), 4096) == value.substr(0, 4095));
  FUZZ_CHECK(Get(section.c_str(), other.c_str(), 4096) == otherBefore);

  // A value with a line break is refused, and the file is left as it was.
  std::ifstream in(file, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FUZZ_CHECK(WritePrivateProfileString(section.c_str(), key.c_str(), "a\nb", file.c_str()) == FALSE);
  std::ifstream again(file, std::ios::binary);
  FUZZ_CHECK(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()) == written);

  // Removing the key, then the section, leaves the other sections readable.
  FUZZ_CHECK(WritePrivateProfileString(section.c_str(), key.c_str(), nullptr, file.c_str()) == TRUE);
  FUZZ_CHECK(WritePrivateProfileString(section.c_str(), nullptr, nullptr, file.c_str()) == TRUE);
  Get(nullptr, nullptr, 65536);
  (void)sectionsBefore;
  return 0;
}
