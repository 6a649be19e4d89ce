#pragma once
// The integer, handle and constant vocabulary of the 16-bit Windows interface that the program is
// written against, as our own platform layer provides it on Linux.
//
// Window, instance, menu, cursor and drawing handles are 16-bit numbers, as they were there: the
// window layer keeps a table from number to object, and a control's handle still fits into the
// low word of a WM_COMMAND's lParam. Memory handles are opaque pointers. WPARAM and LPARAM are as
// wide as a pointer, because list-box messages carry string addresses in lParam.

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using LPSTR = char*;
using LPCSTR = const char*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

using HWND = WORD;       // 0 is "no window"
using HINSTANCE = WORD;  // the program has one instance; its number only identifies it
using HMENU = WORD;
using HACCEL = WORD;
using HICON = WORD;
using HCURSOR = WORD;
using HDC = WORD;
using HGDIOBJ = WORD;
using HBRUSH = HGDIOBJ;
using HPEN = HGDIOBJ;

struct MemoryBlock;  // defined by platform/kernel/memory.cpp
using HGLOBAL = MemoryBlock*;
using HLOCAL = MemoryBlock*;

using HFILE = int;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

constexpr WORD LOWORD(LPARAM value) { return static_cast<WORD>(static_cast<std::uintptr_t>(value) & 0xFFFF); }
constexpr WORD HIWORD(LPARAM value) {
  return static_cast<WORD>((static_cast<std::uintptr_t>(value) >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELONG(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16));
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return MAKELONG(low, high); }

// File handles.
inline constexpr HFILE HFILE_ERROR = -1;
inline constexpr int OF_READ = 0x0000;
inline constexpr int OF_WRITE = 0x0001;
inline constexpr int OF_READWRITE = 0x0002;

// Message boxes.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Memory.
inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_MOVEABLE = 0x0002;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
