#pragma once
// WinHelp as a service. The help window and the help file's format belong to the program; it
// installs its engine with SetHelpService. Tests install a recorder (uitest.h).

#include <cstdint>
#include <functional>
#include <string>

#include "platform/kernel/wintypes.h"

inline constexpr UINT HELP_CONTEXT = 0x0001;   // data: topic number
inline constexpr UINT HELP_QUIT = 0x0002;      // the program needs help no more
inline constexpr UINT HELP_CONTENTS = 0x0003;  // the contents topic
inline constexpr UINT HELP_KEY = 0x0101;       // data: LPCSTR keyword

struct HelpCall {
  HWND owner;
  std::string file;     // the help file as passed ("" for nullptr)
  UINT command;
  std::uintptr_t data;  // as passed; for HELP_KEY the keyword's address, valid during the call only
  std::string keyword;  // HELP_KEY: a copy of the keyword; "" otherwise
};

// Handles one help call; returns TRUE when it was carried out.
using HelpService = std::function<BOOL(const HelpCall&)>;

// Installs the engine; an empty function restores the default, which does nothing and returns
// FALSE (there is no help engine).
void SetHelpService(HelpService service);

// Passes the call to the installed engine and returns its answer.
BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, std::uintptr_t data);
