#pragma once
// The files that the program itself keeps in the catalogue's home folder: the store's files
// (compfile.dat, compfile.idx and every other compfile.* beside them: tables, journals, the
// companion store, locks), the home INI file TAVRO.INI and the help file. None of them is a picture,
// so none is offered for adding. No Qt.

#include <string>
#include <string_view>

// True for a name (one path component) of one of those files, without regard to case, as the
// kernel finds a file whose name differs only in case. helpFile is the help file's path (a DOS path
// or a host path); its last component is the name compared.
bool IsHomeFile(std::string_view name, std::string_view helpFile);

// True when the DOS path folder names the same folder as the DOS path homedir (both exist).
bool IsHomeFolder(const std::string& folder, const std::string& homedir);
