#include "cli/names.h"

#include <cstring>
#include <optional>

#include "shell/TAVROLIN.h"
#include "shell/keyrule.h"
#include "shell/typedname.h"

namespace {

const char* ProblemText(names::NameProblem problem) {
  switch (problem) {
    case names::NameProblem::None: return nullptr;
    case names::NameProblem::Empty: return "empty name";
    case names::NameProblem::TooLong: return "name over 255 bytes";
    case names::NameProblem::BadByte: return "not a file name";  // "/" or NUL
    case names::NameProblem::DotEntry: return "not a file name";  // "." or "..", a folder
  }
  return "not a file name";
}

}  // namespace

FileName NameOf(std::string_view text) {
  FileName name;
  name.name = std::string(text);
  name.split = names::SplitFileName(text);
  name.problem = ProblemText(name.split.problem);
  if (name.problem) {
    name.shown = name.name;
  } else {
    name.shown = name.split.kind == names::NameKind::EightThree ? name.split.base : name.name;
  }
  return name;
}

FileName NameOfFile(std::string_view path) {
  std::string_view::size_type slash = path.rfind('/');
  return NameOf(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ShownName(const fullcat::Entry& entry) {
  if (entry.full) return entry.name;
  // A record whose picid is empty or has no terminator is in the table as BADREC, and is found
  // and deleted by that name.
  if (entry.base.empty() || entry.base.size() >= sizeof(recform::picid)) return "BADREC";
  return entry.base;
}

std::string CataloguedName(const std::optional<fullcat::Entry>& entry, std::string_view name) {
  return entry ? ShownName(*entry) : std::string(name);
}

std::string SearchKey(std::string_view text) {
  char picid[9];
  KeyRule(text, EmptyText::Blank, picid);
  return picid;
}

std::string TypedName(std::string_view text) {
  // With EmptyText::Blank there is always a lookup.
  return LookupOfTypedText(text, EmptyText::Blank).value_or(TypedLookup{}).name;
}

std::string_view StoredField(const char* field, std::size_t width) {
  return std::string_view(field, strnlen(field, width));
}
