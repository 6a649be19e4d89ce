/*
 * Hands the program's menu, accelerator table, icon and five dialog templates to the window layer;
 * the first two share the name ZEKMENU and differ by the Register function used.
 */
#include "resources/ui/uiresources.h"

#include "resources/ui/aboutbox.h"
#include "resources/ui/deletbox.h"
#include "resources/ui/findbox.h"
#include "resources/ui/reseqbox.h"
#include "resources/ui/selectbox.h"
#include "resources/ui/tavricon.h"
#include "resources/ui/zekmenu.h"

void RegisterUiResources() {
  RegisterMenu(ZEKMENU);
  RegisterAccelerators(ZEKMENU_ACCEL);
  RegisterIcon(TAVRICON);
  RegisterDialog(RESEQBOX);
  RegisterDialog(ABOUTBOX);
  RegisterDialog(SELECTBOX);
  RegisterDialog(FINDBOX);
  RegisterDialog(DELETBOX);
}
