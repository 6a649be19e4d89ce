#include "names/catalogue_name.h"

#include <string_view>

#include "names/case_fold.h"

namespace names {
namespace {

constexpr std::size_t kPicidChars = 8;
constexpr std::size_t kExtChars = 3;

bool AllEightThreeKeyChars(std::string_view text) {
  for (char c : text) {
    if (!IsEightThreeKeyChar(c)) return false;
  }
  return true;
}

// The key split as rule 3 reads it: base and extension when it is an 8.3 name.
bool SplitEightThree(std::string_view key, std::string_view& base, std::string_view& extension,
                     bool& has_dot) {
  const std::size_t dot = key.find('.');
  base = key.substr(0, dot);
  has_dot = dot != std::string_view::npos;
  extension = has_dot ? key.substr(dot + 1) : std::string_view();
  return !base.empty() && base.size() <= kPicidChars && AllEightThreeKeyChars(base) &&
         AllEightThreeKeyChars(extension);  // a second "." is not in the set
}

}  // namespace

bool IsEightThreeKeyChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

CatalogueName SplitFileName(std::string_view name) {
  CatalogueName result;
  if (name.empty()) {
    result.problem = NameProblem::Empty;
    return result;
  }
  if (name.size() > kMaxNameBytes) {
    result.problem = NameProblem::TooLong;
    return result;
  }
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
    result.problem = NameProblem::BadByte;
    return result;
  }
  if (name == "." || name == "..") {
    result.problem = NameProblem::DotEntry;
    return result;
  }

  const std::string whole_key = FoldKey(name);
  std::string_view base, extension;
  bool has_dot = false;
  if (SplitEightThree(whole_key, base, extension, has_dot)) {
    result.kind = NameKind::EightThree;
    result.base = base;
    result.extension = extension.substr(0, kExtChars);
    result.has_dot = has_dot;
    result.key = result.base;
    if (!result.extension.empty()) {
      result.key.push_back('\0');
      result.key += result.extension;
    }
    return result;
  }

  // The "." byte never occurs inside a multi-byte letter, no letter folds to it and it folds to
  // nothing else, so the last "." of the name is the last "." of its key.
  const std::size_t dot = name.rfind('.');
  result.kind = NameKind::Full;
  result.has_dot = dot != std::string_view::npos && dot != 0;
  result.base = result.has_dot ? name.substr(0, dot) : name;
  result.extension = result.has_dot ? name.substr(dot + 1) : std::string_view();
  // FoldKey works letter by letter, so the key of the whole name is the base name's key, the
  // dot and the extension's key: the NUL takes the dot's place.
  result.key = whole_key;
  if (result.has_dot) result.key[whole_key.rfind('.')] = '\0';
  return result;
}

}  // namespace names
