#pragma once
// The two ways a press of Add takes the selected files of the Add Files dialog into the catalogue,
// and the box that tells afterwards what the counter lines cannot.

#include <string>
#include <vector>

#include "app/localtable.h"
#include "platform/kernel/wintypes.h"

// What a press of Add has to tell beyond its counter lines, in one box after the add.
struct BatchNotes {
  std::vector<std::string> tooLong;    // 8.3 catalogue alone: names longer than 8 before the dot
  std::vector<std::string> invalid;    // names that no catalogue can hold
  std::vector<std::string> copies;     // added, though the same content is catalogued: "NEW, as OLD"
  std::vector<std::string> lookalikes; // not added: a catalogued picture looks the same: "NEW, like OLD"
  std::size_t notRead = 0;             // left unread by Cancel, and so not added
  std::vector<std::string> unreadable; // there but not readable, so not added: "NAME: reason"
  std::vector<int> unreadableRows;     // their rows, which stay selected as duplicates do
  std::string thumbnailProblem;        // why the thumbnails of the added pictures were not kept
};

// The batch on the 8.3 catalogue alone (the whole catalogue could not be opened): the first
// `selected` rows of Idxtab whose names fit a record go to the store in one batch of Fcpadd; the
// others are noted as too long. Adds counts what the batch made durable; the rows of duplicates go
// into Dxtab, Dupes of them.
void AddToEightThreeCatalogue(HWND hFiles, LocalTable<int>& Idxtab, int selected, LocalTable<int>& Dxtab,
                              int& Adds, int& Dupes, BatchNotes& notes);

// The batch on the whole catalogue: the files of the first `selected` rows of Idxtab, in the host
// folder `folder` (ending in "/"), are read for their fingerprints (on every core, with a box over
// hDlg to follow and cancel when it takes a while) and then added in one batch, full names and 8.3
// names alike. What is added of each file is shell/addcontent.h's policy: a name with no file behind
// it by its name alone, as a typed name is; a file that is there but cannot be read (or will not
// hold still) is not added and stays selected, with its reason in the notes; one left unread by
// Cancel is not added. Duplicates and look-alikes go into Dxtab, Dupes of them; a file
// added whose content is catalogued under another name is noted as a copy, and a further picture
// of a catalogued name is added beside its others.
void AddToWholeCatalogue(HWND hDlg, const std::string& folder, LocalTable<int>& Idxtab, int selected,
                         LocalTable<int>& Dxtab, int& Adds, int& Dupes, BatchNotes& notes);

// Shows what notes hold in one box owned by the main window; nothing when they hold nothing.
void ReportBatch(const BatchNotes& notes);

// Today's date as the catalogue writes it, "%m/%d/%y".
std::string TodayDate();
