#include "app/typedname.h"

#include "names/case_fold.h"
#include "names/catalogue_name.h"

namespace {

// Where the key rule reads no further.
constexpr std::size_t kKeyRuleLetters = kKeyTextBuffer - 1;

bool TakenWhole(std::string_view text) {
  if (text.empty()) return false;
  const names::CatalogueName split = names::SplitFileName(text);
  if (split.problem == names::NameProblem::None && split.kind == names::NameKind::EightThree) return false;
  // Past the eighth letter the key rule would cut, whatever the text is.
  if (names::LetterCount(text) > kKeyRuleLetters) return true;
  if (split.problem != names::NameProblem::None) return false;
  return text.front() != '.';
}

}  // namespace

std::optional<TypedLookup> LookupOfTypedText(std::string_view text, EmptyText empty) {
  // The edit's text ends at a zero byte, as GetDlgItemText would have it.
  text = text.substr(0, text.find('\0'));
  TypedLookup lookup;
  if (TakenWhole(text)) {
    lookup.whole = true;
    lookup.name = std::string(text);
    return lookup;
  }
  char picid[kKeyTextBuffer];
  if (!KeyRule(text, empty, picid)) return std::nullopt;
  lookup.name = picid;
  return lookup;
}
