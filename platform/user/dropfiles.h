#pragma once
// Files dropped on a window from a file manager, as Windows hands them over: a window that has
// called DragAcceptFiles gets WM_DROPFILES with a drop handle in wParam, asks it with
// DragQueryFile, and frees it with DragFinish. Only local files and folders are taken; a drop of
// anything else (text, a web address) is not offered to the window at all.

#include "platform/kernel/wintypes.h"

using HDROP = WPARAM;

// Whether hwnd (a top-level window) takes dropped files. Windows that never call it take none.
void DragAcceptFiles(HWND hwnd, BOOL accept);

// index 0xFFFFFFFF: the number of files dropped. Else the host path of file index copied into
// buffer (at most size - 1 bytes and a NUL; a buffer too small gets none of it) and its length;
// with a null buffer, its length alone. 0 for an index past the last file.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);

// Frees the drop handle; it must not be used after.
void DragFinish(HDROP drop);
