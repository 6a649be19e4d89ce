#pragma once
// The program's help engine behind WinHelp (winhelp.h): it reads the help file named in the call
// (a DOS or host path, helpfile.h for the format) each time it is asked for a topic, and shows the
// topic in its help window (helpwindow.h).
//
//   HELP_CONTENTS  the file's contents topic (its first).
//   HELP_KEY       the topic that carries the keyword (any case); for a keyword no topic carries,
//                  the contents topic, under a line saying so.
//   HELP_QUIT      closes the help window, if one is open. Always TRUE.
//   anything else  FALSE; nothing happens.
//
// A help file that is missing, unreadable or not in the format gets the engine's own message box
// (captioned "Tavrolin Help", through the kernel's MessageBox service, owned by the caller's
// window) saying which file and why; the call returns FALSE and the program goes on. A window
// already open stays as it was.
//
// While a modal dialog runs, the help window opens over it and takes input, so help asked for from
// a dialog can be read and closed without ending the dialog.

#include <optional>
#include <string>

#include "platform/user/winhelp.h"

class HelpWindow;

// The caption of the engine's message boxes.
inline constexpr const char* kHelpEngineCaption = "Tavrolin Help";

// Carries out one help call as described above.
BOOL RunHelpEngine(const HelpCall& call);

// Installs RunHelpEngine as the WinHelp service.
void UseHelpEngine();

// The help window while it is open, else nullptr.
HelpWindow* OpenHelpWindow();
