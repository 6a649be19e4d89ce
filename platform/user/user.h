#pragma once
// Everything platform/user offers, for code written against the 16-bit Windows window manager.

#include "platform/user/controls.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/gdi.h"
#include "platform/user/messages.h"
#include "platform/user/msgbox_window.h"
#include "platform/user/msgloop.h"
#include "platform/user/resources.h"
#include "platform/user/styles.h"
#include "platform/user/usertypes.h"
#include "platform/user/window.h"
#include "platform/user/winhelp.h"
#include "platform/user/winmain.h"
