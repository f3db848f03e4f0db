// startup_twin: a Win32 program of setup.exe's shape without the installer in it, for the start-up
// figure under Wine (scripts/bench-windows.sh). Like setup.exe it carries the common-controls manifest,
// imports and starts the common controls, the component-object library and Windows Sockets, owns its
// form by an off-screen window (the one taskbar entry) and shows the controls of the options page. What
// setup.exe takes beyond this program is the installer's own; what this program takes beyond a bare
// window is the price of that shape.
// The Windows headers in the order they need (the formatter would sort them).
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
// clang-format on

namespace {

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

struct Child {
  const char* window_class;
  const char* text;
  DWORD style;
  int x, y, width, height;
};

// The options page as setup.exe shows it at 96 dpi.
constexpr Child kChildren[] = {
    {"STATIC", "Install to:", SS_LEFTNOWORDWRAP, 53, 79, 42, 13},
    {"EDIT", "C:\\Program Files\\Vantiro", ES_AUTOHSCROLL, 102, 76, 138, 21},
    {"BUTTON", "Browse", BS_PUSHBUTTON, 249, 78, 58, 17},
    {"BUTTON", "Add Icon to Deskop", BS_CHECKBOX, 111, 103, 118, 17},
    {"BUTTON", "Add Link to Start Menu", BS_CHECKBOX, 109, 123, 129, 17},
    {"BUTTON", "Install", BS_DEFPUSHBUTTON, 85, 151, 75, 25},
    {"BUTTON", "Quit", BS_PUSHBUTTON, 173, 151, 75, 25},
};

}  // namespace

int main() {
  SetProcessDPIAware();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  CoInitialize(nullptr);
  WSADATA sockets;
  WSAStartup(MAKEWORD(1, 1), &sockets);

  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "StartupTwin";
  RegisterClassA(&wc);
  HWND owner =
      CreateWindowExA(0, wc.lpszClassName, "Setup", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                      -32000, -32000, 0, 0, nullptr, nullptr, instance, nullptr);
  ShowWindow(owner, SW_SHOWNOACTIVATE);
  DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  RECT r{0, 0, 334, 209};
  AdjustWindowRectEx(&r, style, FALSE, 0);
  HWND form = CreateWindowExA(0, wc.lpszClassName, "Startup Twin", style, CW_USEDEFAULT, CW_USEDEFAULT,
                              r.right - r.left, r.bottom - r.top, owner, nullptr, instance, nullptr);
  HFONT font =
      CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
  for (const Child& c : kChildren) {
    DWORD ex_style = c.window_class[0] == 'E' ? WS_EX_CLIENTEDGE : 0;
    HWND child = CreateWindowExA(ex_style, c.window_class, c.text, WS_CHILD | WS_VISIBLE | c.style, c.x, c.y,
                                 c.width, c.height, form, nullptr, instance, nullptr);
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  ShowWindow(form, SW_SHOW);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  WSACleanup();
  CoUninitialize();
  DeleteObject(font);
  return 0;
}
