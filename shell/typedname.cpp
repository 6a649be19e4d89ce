#include "shell/typedname.h"

#include "names/case_fold.h"
#include "names/catalogue_name.h"

namespace {

// Where the key rule reads no further.
constexpr std::size_t kKeyRuleLetters = kKeyTextBuffer - 1;

}  // namespace

std::optional<TypedLookup> LookupOfTypedText(std::string_view text, EmptyText empty) {
  // The edit's text ends at a zero byte, as GetDlgItemText would have it.
  text = text.substr(0, text.find('\0'));
  TypedLookup lookup;
  if (!text.empty()) {
    const names::CatalogueName split = names::SplitFileName(text);
    if (split.problem == names::NameProblem::None && split.kind == names::NameKind::EightThree) {
      // What the key rule makes of an ASCII 8.3 name, and the picid its record has otherwise.
      lookup.name = split.base;
      return lookup;
    }
    if (split.problem == names::NameProblem::None || names::LetterCount(text) > kKeyRuleLetters) {
      lookup.whole = true;
      lookup.name = std::string(text);
      return lookup;
    }
  }
  char picid[kKeyTextBuffer];
  if (!KeyRule(text, empty, picid)) return std::nullopt;
  lookup.name = picid;
  return lookup;
}

fullcat::Asked AskedOf(const TypedLookup& lookup) {
  return lookup.whole ? fullcat::Asked::Name : fullcat::Asked::Key;
}

fullcat::Found FindLookup(const TypedLookup& lookup) {
  return fullcat::LookUpName(lookup.name, AskedOf(lookup), fullcat::Match::OrWithAnExtension);
}

fullcat::Found FindLookup(HWND hwnd, const TypedLookup& lookup) {
  fullcat::Found found = FindLookup(lookup);
  ShowStatus(hwnd, found.status);
  return found;
}

std::optional<TypedLookup> LookupInCatalogue(std::string_view text, EmptyText empty) {
  std::optional<TypedLookup> lookup = LookupOfTypedText(text, empty);
  text = text.substr(0, text.find('\0'));
  // Only a catalogue that surely holds none: one whose store of full names is refused may hold
  // some, and its lookup says so.
  if (lookup && lookup->whole && text.starts_with('.') && fullcat::IsOpen() && !fullcat::HasFullNames()) {
    char picid[kKeyTextBuffer];
    KeyRule(text, empty, picid);
    lookup = TypedLookup{false, picid};
  }
  return lookup;
}
