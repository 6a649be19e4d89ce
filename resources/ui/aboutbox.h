#pragma once
// The About box's template, ABOUTBOX: five centred lines and "Exit" (IDOK, the default button).

#include "platform/user/resources.h"

// Registered under the name "ABOUTBOX"; the main window asks for "AboutBox".
extern const DialogTemplate ABOUTBOX;
