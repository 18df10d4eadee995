// The start-up benchmark's baseline: the least program that makes the kinds of windows the main
// window has (a menu, three buttons, three drop-down lists, a list box, a five-part status bar) with
// common controls 6 from its manifest, and shows them.
#include <windows.h>
#include <commctrl.h>

namespace {

// Closing the window makes DefWindowProcW destroy it; the quit message posted on WM_DESTROY then
// ends the loop in wWinMain.
LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND Child(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle, int x, int y,
           int width, int height) {
  HWND hwnd = CreateWindowExW(exStyle, className, text, style | WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  // No redraw is asked for, since the children are made while the main window is still hidden.
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return hwnd;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A class brush given as a system colour is its index plus one, so that index 0 differs from a
  // null brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"StartupBare";
  RegisterClassExW(&wc);

  HMENU menu = CreateMenu();
  const wchar_t* const titles[] = {L"File", L"Tools", L"Options", L"Help"};
  for (const wchar_t* title : titles) {
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 1, L"Item");
    AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(popup, MF_STRING, 2, L"Item");
    // The bar owns the popup from here on, and the window destroys the bar with itself, so neither
    // needs a DestroyMenu.
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title);
  }
  HWND main = CreateWindowExW(0, wc.lpszClassName, L"Startup bare", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                              CW_USEDEFAULT, CW_USEDEFAULT, 340, 420, nullptr, menu, instance, nullptr);

  // Steps of 110 put the buttons at 3, 113 and 223; the last one ends at 329, the width of the
  // list box below.
  for (int i = 0; i < 3; ++i) Child(main, WC_BUTTONW, L"Button", BS_PUSHBUTTON, 0, 3 + i * 110, 3, 106, 49);
  for (int i = 0; i < 3; ++i) {
    // The height of 220 includes the dropped-down list, not just the closed box.
    HWND list = Child(main, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL, 0, 3 + i * 110, 35, 106, 220);
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Item"));
    SendMessageW(list, CB_SETCURSEL, 0, 0);
  }
  Child(main, WC_LISTBOXW, L"", LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, 0, 56, 329,
        268);
  // The zero position and size do not matter: a status bar places itself along the bottom of its
  // parent.
  HWND status = Child(main, STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP, 0, 0, 0, 0, 0);
  // These are right edges, not widths; -1 runs the fifth part to the end of the bar.
  const int parts[] = {80, 160, 256, 276, -1};
  SendMessageW(status, SB_SETPARTS, 5, reinterpret_cast<LPARAM>(parts));

  // The children exist before the window shows, so UpdateWindow paints the finished window before
  // the loop takes its first message.
  ShowWindow(main, SW_SHOW);
  UpdateWindow(main);
  MSG msg;
  // The comparison ends the loop on WM_QUIT, which gives 0, and also on an error, which gives -1.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
