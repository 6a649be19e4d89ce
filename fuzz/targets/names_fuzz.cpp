// File names as the catalogue keeps them, on any bytes: folding keeps every letter and is done
// once for all, case never changes a name's kind or key, an 8.3 name's record is the one the Add
// Files dialog makes, a full name's parts give back the name, and a full name's key never has
// the form of an 8.3 name's.

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/targets/fuzz_check.h"
#include "names/case_fold.h"
#include "names/catalogue_name.h"
#include "shell/fcprec.h"
#include "shell/upcase.h"

namespace {

bool AllKeyChars(std::string_view text) {
  for (char c : text) {
    if (!names::IsEightThreeKeyChar(c)) return false;
  }
  return true;
}

// 1 to 8 key characters, then nothing or a NUL and 1 to 3 of them.
bool HasEightThreeKeyForm(std::string_view key) {
  const std::size_t nul = key.find('\0');
  const std::string_view base = key.substr(0, nul);
  if (base.empty() || base.size() > 8 || !AllKeyChars(base)) return false;
  if (nul == std::string_view::npos) return true;
  const std::string_view ext = key.substr(nul + 1);
  return !ext.empty() && ext.size() <= 3 && AllKeyChars(ext);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::string folded = names::FoldCase(text);
  FUZZ_CHECK(names::LetterCount(folded) == names::LetterCount(text));
  FUZZ_CHECK(names::FoldCase(folded) == folded);
  const std::string key = names::FoldKey(text);
  FUZZ_CHECK(names::FoldKey(key) == key);
  FUZZ_CHECK(names::FoldKey(folded) == key);

  const names::CatalogueName name = names::SplitFileName(text);
  if (name.problem != names::NameProblem::None) return 0;
  FUZZ_CHECK(HasEightThreeKeyForm(name.key) == (name.kind == names::NameKind::EightThree));
  if (name.kind == names::NameKind::EightThree) {
    FUZZ_CHECK(name.key.substr(0, name.key.find('\0')) == name.base);
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
      std::string upper(text);
      UpperCase(upper.data());
      recform today{};
      FUZZ_CHECK(FileNameToRecord(upper, today));
      FUZZ_CHECK(name.base == today.picid);
      FUZZ_CHECK(name.extension == today.ext);
    }
  } else {
    FUZZ_CHECK((name.has_dot ? name.base + "." + name.extension : name.base) == text);
  }

  // The same name in another case is the same catalogue name.
  if (folded.size() <= names::kMaxNameBytes) {
    const names::CatalogueName same = names::SplitFileName(folded);
    FUZZ_CHECK(same.problem == names::NameProblem::None);
    FUZZ_CHECK(same.kind == name.kind);
    FUZZ_CHECK(same.key == name.key);
  }
  return 0;
}
