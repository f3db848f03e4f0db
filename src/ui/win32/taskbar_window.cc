// The application's window: the program's one taskbar entry, which owns the forms and shows nothing
// itself. What the person does to the entry (minimise, restore, close) happens to the forms.
#include "ui/win32/backend_state.h"

namespace ui {

void Win32Backend::State::EnsureApplicationWindow() {
  if (application_window) return;
  // The program's one taskbar entry: a visible window that owns the forms and shows nothing itself. It
  // has to lie on the screen and have a size, one pixel, for the window manager under Wine to take it
  // (Windows lists it either way): a window there of no size, or off the screen, is never mapped, so the
  // program had no entry and nothing the manager would hand the keyboard to. The empty region keeps its
  // pixel undrawn and lets clicks through.
  RECT work{};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  application_window = ::CreateWindowExA(0, kApplicationClass, "", WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX,
                                         work.left, work.top, 1, 1, nullptr, nullptr, module, nullptr);
  if (application_window) ::SetWindowRgn(application_window, ::CreateRectRgn(0, 0, 0, 0), FALSE);
}

// The taskbar entry shows with the first window the person sees, a form or a message box.
void Win32Backend::State::ShowApplicationWindow() {
  EnsureApplicationWindow();
  if (Application) ::SetWindowTextA(application_window, Application->Title.c_str());
  if (!::IsWindowVisible(application_window)) ::ShowWindow(application_window, SW_SHOWNOACTIVATE);
}

void Win32Backend::State::MinimizeApplication() {
  if (::IsIconic(application_window)) return;
  hidden_by_minimize.clear();
  for (FormPeer* f : forms)
    if (f->hwnd && ::IsWindowVisible(f->hwnd)) {
      hidden_by_minimize.push_back(f->hwnd);
      ::ShowWindow(f->hwnd, SW_HIDE);
    }
  ::ShowWindow(application_window, SW_MINIMIZE);
}

void Win32Backend::State::RestoreApplication() {
  ::ShowWindow(application_window, SW_RESTORE);
  // Only the forms the framework still shows: one it hid meanwhile stays hidden.
  for (HWND hwnd : hidden_by_minimize)
    if (Win32Peer* p = PeerOfWindow(hwnd); p && p->control->Visible()) ::ShowWindow(hwnd, SW_SHOWNA);
  hidden_by_minimize.clear();
  ActivateTopForm(nullptr);
  RefocusAll();
}

// What the person does to the taskbar entry happens to the forms.
LRESULT CALLBACK ApplicationProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = Win32Backend::State::instance;
  switch (message) {
    case WM_CLOSE:
      // Closing the taskbar entry closes the main form, as its close box would.
      if (Application && Application->MainForm()) Application->InputClose(Application->MainForm());
      return 0;
    case WM_SYSCOMMAND:
      if (state && (wparam & 0xFFF0) == SC_MINIMIZE) {
        state->MinimizeApplication();
        return 0;
      }
      if (state && (wparam & 0xFFF0) == SC_RESTORE) {
        state->RestoreApplication();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      // The entry itself never keeps the activation: the form the person works in takes it.
      if (state && LOWORD(wparam) != WA_INACTIVE && !::IsIconic(hwnd)) {
        state->ActivateTopForm(nullptr);
        return 0;
      }
      break;
    default:
      break;
  }
  return ::DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace ui
