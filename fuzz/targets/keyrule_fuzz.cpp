// The key rule of the Search and Delete dialogs on any text: the key is terminated within picid,
// at most 8 characters, holds no "." and no lower-case letter, and is the text's own start.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz/targets/fuzz_check.h"
#include "shell/keyrule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (EmptyText empty : {EmptyText::Blank, EmptyText::Refuse}) {
    char picid[9];
    std::memset(picid, '#', sizeof picid);
    const bool made = KeyRule(text, empty, picid);
    const std::string_view read = text.substr(0, text.find('\0'));
    if (!made) {
      FUZZ_CHECK(empty == EmptyText::Refuse && read.empty());
      FUZZ_CHECK(std::memchr(picid, '\0', sizeof picid) == nullptr);  // untouched
      continue;
    }
    const void* end = std::memchr(picid, '\0', sizeof picid);
    FUZZ_CHECK(end != nullptr);
    const std::size_t length = static_cast<const char*>(end) - picid;
    FUZZ_CHECK(length <= 8);
    for (std::size_t i = 0; i < length; ++i) {
      FUZZ_CHECK(picid[i] != '.');
      FUZZ_CHECK(!(picid[i] >= 'a' && picid[i] <= 'z'));
      const char original = read.empty() ? ' ' : read[i];
      const char upper = original >= 'a' && original <= 'z' ? static_cast<char>(original - 'a' + 'A') : original;
      FUZZ_CHECK(picid[i] == upper);
    }
  }
  return 0;
}
