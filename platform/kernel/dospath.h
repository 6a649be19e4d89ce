#pragma once
// DOS paths as the program builds them, turned into host paths.
//
// The drive map: C: is the user's home folder ($HOME), Z: is "/", and section [Drives] of the
// program INI file may add or replace letters ("D=/media/usb"). A path "X:\a\b" lies under the
// folder of drive X; "\a\b" lies on drive C:; a path that starts with "/" is a host path and passes
// unchanged; any other path is relative to the working folder. Backslashes become slashes. A
// component that has no exact match on disk is looked up without regard to case, so a typed
// "\PICS\" finds "pics"; a component that matches nothing stays as given (a file to be created).
//
// One host folder may be set to be taken literally (tavrolin-cli's --home): a path that begins
// with it keeps that beginning byte for byte, backslashes and letter case included, and only
// what the program put behind it ("\compfile.dat") is mapped by the rules above. A host path that
// contains a backslash cannot otherwise be told from one the program built with its separator.

#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/wintypes.h"

// Forgets every letter from an INI file: only C: (home) and Z: (root) remain.
void ResetDriveMap();

// Adds the letters of section [Drives] of the INI file at iniPath (a host or DOS path) to the map.
// Keys are single letters A to Z, in any case; values are host folders. Other keys are ignored.
void LoadDriveMap(LPCSTR iniPath);

// Maps letter (either case) to hostFolder. For tests and for LoadDriveMap.
void SetDriveFolder(char letter, std::string hostFolder);

// The host folder of a drive, or nothing when the letter is not mapped.
std::optional<std::string> DriveFolder(char letter);

// The mapped letters, upper case, in letter order ("CZ" by default).
std::string MappedDrives();

// Makes hostFolder (absolute, as given, without a trailing "/" unless it is "/") the folder taken
// literally; an empty one takes none. A path counts as beginning with it when it is the folder
// itself, or the folder followed by "\" or "/" and more.
void SetLiteralHostFolder(std::string hostFolder);

// The host path for a DOS path, or nothing when it names a drive that is not mapped.
std::optional<std::string> HostPath(std::string_view dosPath);
