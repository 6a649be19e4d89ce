#pragma once
// The resource types of the window program: menus, accelerator tables, dialog templates and
// icons, written as C++ data (resources/ui/*.cpp), and the registry they are found in by name.
//
// Nothing registers itself: the program (and each test that needs them) registers the resources
// it uses, once, before using them, e.g. a RegisterUiResources() of resources/ui that calls the
// Register functions below. The registry keeps pointers, so every registered object (and the
// spans and strings it points to) must live as long as the program: define them as namespace-
// scope constants. Registering a name again replaces the earlier entry. Names are compared
// without regard to case ("DeletBox" finds DELETBOX).

#include <span>

#include "platform/kernel/wintypes.h"
#include "platform/user/usertypes.h"

// ---- Menus -------------------------------------------------------------------------------------

// An item of a drop-down menu. A nullptr text is a separator. "&" marks the mnemonic letter.
struct MenuCommand {
  const char* text;
  UINT id;
};

// An item of the menu bar: a command itself (popup empty; clicking it or Alt+mnemonic sends
// WM_COMMAND with id), or the title of a drop-down menu (popup not empty; id unused).
struct MenuBarItem {
  const char* text;
  UINT id = 0;
  std::span<const MenuCommand> popup = {};
};

struct MenuTemplate {
  const char* name;
  std::span<const MenuBarItem> items;
};

// ---- Accelerators ------------------------------------------------------------------------------

inline constexpr BYTE FVIRTKEY = 0x01;   // key is a virtual key (VK_*, 'A'); otherwise a character code
inline constexpr BYTE FNOINVERT = 0x02;  // no highlight of the menu item
inline constexpr BYTE FSHIFT = 0x04;     // with FVIRTKEY: Shift held
inline constexpr BYTE FCONTROL = 0x08;   // with FVIRTKEY: Ctrl held
inline constexpr BYTE FALT = 0x10;       // Alt held

struct AccelEntry {
  BYTE flags;  // 0 for a character-code entry
  WORD key;    // character code (Ctrl+A = 1) or virtual key
  WORD cmd;    // WM_COMMAND's wParam
};

struct AcceleratorTable {
  const char* name;
  std::span<const AccelEntry> entries;
};

// ---- Dialog templates --------------------------------------------------------------------------

enum class ControlClass { Static, Button, Edit, ListBox, ComboBox };

// How a control follows a dialog that the user makes larger than its template (a dialog whose
// style has WS_THICKFRAME): each edge moves by a share of the growth, in percent. 0 leaves the edge
// where the template puts it, 100 moves it as far as the dialog's right or bottom edge moved. So
// {0, 0, 100, 100} stretches a list with the dialog, {0, 100, 0, 100} keeps a button at its
// distance from the bottom, and two lists side by side share the width with {0, 0, 50, 100} and
// {50, 0, 100, 100}. A dialog never gets smaller than its template.
struct Growth {
  unsigned char left = 0;
  unsigned char top = 0;
  unsigned char right = 0;
  unsigned char bottom = 0;
};

// One control of a dialog template. Position and size are in dialog units (see dialog.h); the
// style combines WS_VISIBLE (without it the control starts hidden, as in a compiled template),
// WS_TABSTOP, WS_BORDER, WS_VSCROLL, WS_DISABLED and the class's own bits (SS_*, BS_*, ES_*,
// LBS_*, CBS_*). id -1 means no id (statics). text is the initial text (buttons, statics, edits).
// growth matters only in a dialog that can be resized.
struct DialogItem {
  ControlClass control;
  int id;
  int x, y, cx, cy;
  DWORD style;
  const char* text = "";
  Growth growth = {};
};

// A dialog: style (WS_POPUP plus WS_CAPTION for a title bar, WS_SYSMENU for the system menu and
// close box, WS_DLGFRAME for the thick frame, WS_THICKFRAME for a dialog the user may make larger,
// its controls following their growth), position relative to the owner's client area and
// size of the client area in dialog units, caption, controls in template order (which is the
// tab order), and the font; fontName nullptr means the system font (dialog.h).
struct DialogTemplate {
  const char* name;
  DWORD style;
  int x, y, cx, cy;
  const char* caption;
  std::span<const DialogItem> items;
  const char* fontName = nullptr;
  int pointSize = 0;
};

// ---- Icons -------------------------------------------------------------------------------------

// An image of width x height pixels in up to 16 colours: each of the height rows is a string of
// width characters, '0'-'9' and 'a'-'f' (or 'A'-'F') picking a palette entry, '.' transparent.
struct IconImage {
  const char* name;
  int width;
  int height;
  std::span<const COLORREF> palette;
  std::span<const char* const> rows;
};

// ---- The registry ------------------------------------------------------------------------------

void RegisterMenu(const MenuTemplate& menu);
void RegisterAccelerators(const AcceleratorTable& table);
void RegisterDialog(const DialogTemplate& dialog);
void RegisterIcon(const IconImage& icon);

// The registered resource of that name, or nullptr.
const MenuTemplate* FindMenuTemplate(LPCSTR name);
const AcceleratorTable* FindAcceleratorTable(LPCSTR name);
const DialogTemplate* FindDialogTemplate(LPCSTR name);
const IconImage* FindIconImage(LPCSTR name);

// Menus as window handles know them. LoadMenu returns 0 for an unknown name; each call makes a
// new menu, which CreateWindow's hMenu (or a class's menu name) attaches to a window. A menu
// attached to a window goes with it; DestroyMenu frees one that never was attached.
HMENU LoadMenu(HINSTANCE instance, LPCSTR menuName);
BOOL DestroyMenu(HMENU menu);

// Icons: a registered image by name, or IDI_APPLICATION for a plain stock icon; 0 when unknown.
inline const LPCSTR IDI_APPLICATION = MAKEINTRESOURCE(1);
HICON LoadIcon(HINSTANCE instance, LPCSTR iconName);
