#pragma once
// The Delete dialog's template, DELETBOX. Its controls carry the ids of FINDBOX (findbox.h); it has
// no More and no Info button.

#include "platform/user/resources.h"
#include "resources/ui/findbox.h"

// Registered under the name "DELETBOX"; the main window asks for "DeletBox".
extern const DialogTemplate DELETBOX;
