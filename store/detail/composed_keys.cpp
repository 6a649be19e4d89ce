#include "store/detail/composed_keys.h"

#include <algorithm>
#include <string>
#include <vector>

#include "names/catalogue_name.h"

namespace {

constexpr int kRowsPerRead = 4096;

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

void ComposeOldKeys(companion::Store& store) {
  bool done = false;
  if (!store.KeysComposed(&done) || done) return;
  std::vector<std::string> old_keys;
  std::vector<companion::Row> rekeyed;
  std::string from;
  for (;;) {
    std::vector<companion::Row> rows;
    if (!store.ListFrom(companion::Kind::FullName, from, kRowsPerRead, &rows)) return;
    for (const companion::Row& row : rows) {
      if (IsAscii(row.name)) continue;  // ASCII is composed already: its key is as it was
      const names::CatalogueName split = names::SplitFileName(row.name);
      // A name that composes to an 8.3 name (a rare compatibility letter) keeps its row and key.
      if (split.problem != names::NameProblem::None || split.kind != names::NameKind::Full || split.key == row.key)
        continue;
      old_keys.push_back(row.key);
      rekeyed.push_back(row);
      rekeyed.back().key = split.key;
    }
    if (rows.size() < static_cast<std::size_t>(kRowsPerRead)) break;
    from = rows.back().key;
    from.push_back('\0');  // the first key after it
  }
  // One change: the old keys go first, and a new key taken already keeps its row.
  store.Apply({.remove_full = old_keys, .insert = rekeyed, .keys_composed = true});
}
