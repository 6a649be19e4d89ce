#include "app/cataloguenote.h"

#include <string>

#include "platform/kernel/dospath.h"
#include "platform/user/window.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "store/full_catalogue.h"
#include "store/storemsg.h"

std::string CatalogueNoteText(const char* homedir, long count) {
  const std::optional<std::string> host = HostPath(homedir);
  std::string text = "Catalogue: " + (host ? *host : std::string(homedir));
  if (count < 0) text += "\nentries could not be counted";
  else text += "\n" + std::to_string(count) + (count == 1 ? " entry" : " entries");
  return text;
}

void ShowCatalogueNote(HWND hWnd) {
  if (!IsWindow(hWnd)) return;  // a failed reopening after a resequence has closed it
  // Both kinds of entry, when the store of full names is open. The note is a quiet look, written
  // whenever the window comes to the front: a store that cannot count says so in the note, for a
  // box here would come back each time the window is brought forward again.
  const QuietMessages quiet;
  const long count = static_cast<long>(fullcat::IsOpen() ? fullcat::Count() : Fcpcount());
  SetWindowNote(hWnd, CatalogueNoteText(Homedir, count).c_str());
}
