// CutUp and the trimming of folder-list rows on any text: at most nine components, each a
// terminated text inside the buffer, in order; a trimmed row is the row without its leading
// blanks and dashes and its trailing blanks.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/targets/fuzz_check.h"
#include "shell/cutup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string terminated = text.substr(0, text.find('\0'));

  for (CutUpBrackets brackets : {CutUpBrackets::Strip, CutUpBrackets::Keep}) {
    // A buffer of exactly the text and its terminator, so that a read past it is caught.
    std::vector<char> xin(terminated.begin(), terminated.end());
    xin.push_back('\0');
    std::array<int, kCutUpSlots> offtbl;
    offtbl.fill(-1);
    const int count = CutUp(xin.data(), offtbl, brackets);
    FUZZ_CHECK(count >= 0 && count <= kCutUpMost);
    FUZZ_CHECK(offtbl[static_cast<std::size_t>(count)] == -1 || count == kCutUpMost);
    for (int i = 0; i < count; ++i) {
      const int at = offtbl[static_cast<std::size_t>(i)];
      FUZZ_CHECK(at >= 0 && at < static_cast<int>(terminated.size()));
      FUZZ_CHECK(i == 0 || at > offtbl[static_cast<std::size_t>(i - 1)]);
      FUZZ_CHECK(xin[static_cast<std::size_t>(at)] != '\0');
      // Every component but the ninth is free of backslashes after its first character (the
      // second of two backslashes in a row starts a component, as the scan steps past it).
      if (i < kCutUpMost - 1) FUZZ_CHECK(std::strchr(xin.data() + at + 1, '\\') == nullptr);
    }
  }

  std::vector<char> row(terminated.begin(), terminated.end());
  row.push_back('\0');
  TrimFolderRow(row.data());
  const std::string trimmed(row.data());
  std::size_t start = terminated.find_first_not_of(" -");
  if (start == std::string::npos) start = terminated.size();
  std::string expected = terminated.substr(start);
  while (expected.size() > 1 && expected.back() == ' ') expected.pop_back();
  FUZZ_CHECK(trimmed == expected);
  return 0;
}
