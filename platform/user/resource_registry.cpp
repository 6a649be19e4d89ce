/*
 * Keeps one name-to-pointer map per resource type, filled by the Register functions and read by
 * the Find functions. Both sides pass the name through Key, so they agree on its spelling. A menu
 * and a dialog may share a name, as their maps are separate.
 */
#include <map>
#include <string>

#include "platform/user/resources.h"

namespace {

// Resource names are found without regard to case: the key is the name in upper case.
std::string Key(LPCSTR name) {
  std::string key = name ? name : "";
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

template <typename Resource>
std::map<std::string, const Resource*>& Registry() {
  // Built on first use, so the map exists even for a registration made during static
  // initialisation.
  static std::map<std::string, const Resource*> registry;
  return registry;
}

template <typename Resource>
void Register(const Resource& resource) {
  Registry<Resource>()[Key(resource.name)] = &resource;
}

template <typename Resource>
const Resource* Find(LPCSTR name) {
  // An integer resource holds a number in place of an address, so Key must not read it as a
  // string.
  if (!name || IS_INTRESOURCE(name)) return nullptr;
  auto found = Registry<Resource>().find(Key(name));
  return found == Registry<Resource>().end() ? nullptr : found->second;
}

}  // namespace

void RegisterMenu(const MenuTemplate& menu) { Register(menu); }
void RegisterAccelerators(const AcceleratorTable& table) { Register(table); }
void RegisterDialog(const DialogTemplate& dialog) { Register(dialog); }
void RegisterIcon(const IconImage& icon) { Register(icon); }

const MenuTemplate* FindMenuTemplate(LPCSTR name) { return Find<MenuTemplate>(name); }
const AcceleratorTable* FindAcceleratorTable(LPCSTR name) { return Find<AcceleratorTable>(name); }
const DialogTemplate* FindDialogTemplate(LPCSTR name) { return Find<DialogTemplate>(name); }
const IconImage* FindIconImage(LPCSTR name) { return Find<IconImage>(name); }
