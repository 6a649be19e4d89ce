#pragma once
// Everything platform/kernel offers, for code written against the 16-bit Windows kernel.

#include "platform/kernel/dospath.h"
#include "platform/kernel/faults.h"
#include "platform/kernel/fileio.h"
#include "platform/kernel/loadstring.h"
#include "platform/kernel/lstr.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/msgbox.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/windir.h"
#include "platform/kernel/wintypes.h"
