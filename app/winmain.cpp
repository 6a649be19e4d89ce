#include "app/dialogs.h"
#include "platform/user/user.h"
#include "shell/TAVROLIN.h"

int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdParam, int nCmdShow) {
  (void)lpszCmdParam;  // the program takes no command line
  WNDCLASS wndclass;
  RECT rect;
  HACCEL hAccel;
  MSG msg;

  // Step 1: another copy runs; leave it alone and show nothing.
  if (hPrevInstance) return 0;

  // Step 2: the class "TavroLin", with the menu every window of it carries.
  wndclass.style = CS_HREDRAW | CS_VREDRAW;
  wndclass.lpfnWndProc = WNDPROC;
  wndclass.cbClsExtra = 0;
  wndclass.cbWndExtra = 0;
  wndclass.hInstance = hInstance;
  wndclass.hIcon = LoadIcon(hInstance, "tavricon");
  wndclass.hCursor = LoadCursor(0, IDC_ARROW);
  wndclass.hbrBackground = GetStockObject(WHITE_BRUSH);
  wndclass.lpszMenuName = "zekmenu";
  wndclass.lpszClassName = szAppName;
  RegisterClass(&wndclass);

  // Step 3: ErrMsg loads the store's messages through ghInst during the window's creation.
  ghInst = hInstance;

  // Step 4: creation runs the whole start-up. After a failed start-up the window is gone already
  // and hwnd is 0, so the sizing and showing below act on nothing.
  hwnd = CreateWindow(szAppName, "Tavrolin Picture History", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, hInstance, nullptr);

  // Steps 5 and 6: two thirds of the screen's width, truncated (640 gives 426), and half its height.
  GetWindowRect(GetDesktopWindow(), &rect);
  SetWindowPos(hwnd, 0, 0, 0, static_cast<int>(rect.right / 1.5), rect.bottom / 2, SWP_NOMOVE | SWP_NOZORDER);

  // Step 7.
  ShowWindow(hwnd, nCmdShow);
  UpdateWindow(hwnd);

  // Steps 8 and 9. While a dialog runs, its own loop takes the input, so none of this acts then.
  hAccel = LoadAccelerators(hInstance, "zekmenu");
  while (GetMessage(&msg, 0, 0, 0)) {
    if (!TranslateAccelerator(hwnd, hAccel, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }

  // Step 10: the code of the quit message, 0.
  return static_cast<int>(msg.wParam);
}
