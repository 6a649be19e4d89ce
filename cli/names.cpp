#include "cli/names.h"

#include <cstring>

#include "app/fcprec.h"
#include "app/keyrule.h"
#include "app/upcase.h"

CatalogueName NameOf(std::string_view text) {
  // The text comes from the command line, so it holds no zero byte that would end it early.
  std::string upper(text);
  UpperCase(upper.data());
  CatalogueName name;
  name.shown = upper.substr(0, upper.find('.'));
  if (!FileNameToRecord(upper, name.record)) {
    name.problem = name.shown.empty() ? "empty name" : "name over 8 characters";
  }
  return name;
}

CatalogueName NameOfFile(std::string_view path) {
  std::string_view::size_type slash = path.rfind('/');
  return NameOf(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string SearchKey(std::string_view text) {
  char picid[9];
  KeyRule(text, EmptyText::Blank, picid);
  return picid;
}

std::string_view StoredField(const char* field, std::size_t width) {
  return std::string_view(field, strnlen(field, width));
}
