#include "ui/win32/win32_backend.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/double_click.h"
#include "ui/forms.h"
#include "ui/socket_poll.h"
#include "ui/win32/win32_widgets.h"
#include "win/win32/system_library.h"
#include "win/winsock.h"

namespace {
// The socket layer's poll bits, named before <winsock2.h> makes macros of the same names.
constexpr short kPollReadable = win::POLLRDNORM, kPollWritable = win::POLLWRNORM;
}  // namespace

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include "win/win32/undef_windows.h"
#include "ui/win32/backend_state.h"
// clang-format on

namespace ui {

namespace {

// The framework's meaning of a key press, when it has one.
std::optional<Key> FrameworkKey(WPARAM vk) {
  if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) return std::nullopt;
  bool shift = ::GetKeyState(VK_SHIFT) < 0;
  switch (vk) {
    case VK_TAB:
      return shift ? Key::ShiftTab : Key::Tab;
    case VK_RETURN:
      return Key::Enter;
    case VK_ESCAPE:
      return Key::Escape;
    case VK_SPACE:
      return shift ? std::nullopt : std::optional<Key>(Key::Space);
    case VK_UP:
      return Key::Up;
    case VK_DOWN:
      return Key::Down;
    case VK_LEFT:
      return Key::Left;
    case VK_RIGHT:
      return Key::Right;
    case VK_HOME:
      return Key::Home;
    case VK_END:
      return Key::End;
    case VK_PRIOR:
      return Key::PageUp;
    case VK_NEXT:
      return Key::PageDown;
    default:
      return std::nullopt;
  }
}

}  // namespace

Win32Backend::State* Win32Backend::State::instance = nullptr;

void Win32Backend::State::NoticeFocus() {
  HWND focus = ::GetFocus();
  if (focus == last_focus) return;
  last_focus = focus;
  // The user moved the keyboard (a click on a control): the framework follows.
  Win32Peer* p = PeerOfWindow(focus);
  if (!p || AsForm(p) || !Application) return;
  auto* w = dynamic_cast<TWinControl*>(p->control);
  TForm* form = w ? w->OwnerForm() : nullptr;
  if (form && form->ActiveControl() != w) {
    Application->InputFocus(w, SecondOfDouble());
    dirty = true;
  }
}

// ---- input

bool Win32Backend::State::TakeKey(const MSG& msg) {
  if (msg.message == WM_KEYUP) return keys_taken.erase(msg.wParam) != 0;
  if (msg.message != WM_KEYDOWN || !Application) return false;
  Win32Peer* fp = PeerOfWindow(::GetAncestor(msg.hwnd, GA_ROOT));
  if (!AsForm(fp)) return false;
  std::optional<Key> key = FrameworkKey(msg.wParam);
  if (!key) return false;
  Win32Peer* focused = PeerOfWindow(msg.hwnd);
  if (focused && focused->control_class && focused->control_class->owns_key &&
      focused->control_class->owns_key(*focused, *key))
    return false;
  // Keys mean what the framework says: the controls' own Tab, Enter, Escape and arrows never apply.
  Application->InputKey(static_cast<TForm*>(fp->control), *key);
  keys_taken.insert(msg.wParam);
  dirty = true;
  return true;
}

// The system counts two presses as a double click only on one window; here a window that appeared
// under the pointer after the first press (a panel's button where Install was) must know it too. So
// the presses are timed and placed by the system's own stamps, against its double-click time and
// rectangle: a stamp is when the press happened, however long the thread was busy before taking it.
void Win32Backend::State::NoticePress(const MSG& msg) {
  in_press = msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK || msg.message == WM_LBUTTONUP;
  if (msg.message != WM_LBUTTONDOWN && msg.message != WM_LBUTTONDBLCLK) return;
  second_press =
      pressed_before && IsSecondClick({press_time, press_at.x, press_at.y}, {msg.time, msg.pt.x, msg.pt.y},
                                      {::GetDoubleClickTime(), ::GetSystemMetrics(SM_CXDOUBLECLK),
                                       ::GetSystemMetrics(SM_CYDOUBLECLK)});
  pressed_before = true;
  press_time = msg.time;
  press_at = msg.pt;
}

void Win32Backend::State::Pump() {
  MSG msg;
  // Taken and dispatched wide, so that characters typed into a Unicode window are not narrowed to the
  // code page on the way (the system narrows them for the ANSI windows itself).
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;  // the framework's quit request is its own message
    if (TakeKey(msg)) continue;
    NoticePress(msg);
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    NoticeFocus();
    in_press = false;
  }
  NoticeFocus();
}

// ---- sockets

bool Win32Backend::State::PollSockets() {
  if (!Application) return false;
  const auto& watches = Application->SocketWatches();
  // Every watched socket signals the one event; readiness already there is found by the poll below,
  // readiness that comes later sets the event and ends the wait.
  ::ResetEvent(socket_event);
  std::set<std::uintptr_t> wanted;
  for (const auto& w : watches) {
    long events = FD_CLOSE;
    if (w.events & kPollReadable) events |= FD_READ | FD_ACCEPT;
    if (w.events & kPollWritable) events |= FD_WRITE | FD_CONNECT;
    ::WSAEventSelect(static_cast<::SOCKET>(w.socket), socket_event, events);
    wanted.insert(w.socket);
  }
  for (std::uintptr_t s : selected_sockets)
    if (!wanted.count(s)) ::WSAEventSelect(static_cast<::SOCKET>(s), nullptr, 0);
  selected_sockets = std::move(wanted);
  return PollSocketWatches(*Application, 0);
}

// ---- the backend

Win32Backend::Win32Backend(Clock& clock) : state_(std::make_unique<State>(clock)) {
  State::instance = state_.get();
  State& s = *state_;
  HDC screen = ::GetDC(nullptr);
  s.dpi = std::max(96, ::GetDeviceCaps(screen, LOGPIXELSY));
  ::ReleaseDC(nullptr, screen);
  s.socket_event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The program's icon is its resource 1; a program without one shows the system's.
  s.icon_large =
      static_cast<HICON>(::LoadImageA(s.module, MAKEINTRESOURCEA(1), IMAGE_ICON,
                                      ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0));
  s.icon_small =
      static_cast<HICON>(::LoadImageA(s.module, MAKEINTRESOURCEA(1), IMAGE_ICON,
                                      ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
  if (!s.icon_large) s.icon_large = ::LoadIconA(nullptr, IDI_APPLICATION);

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = s.module;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hIcon = s.icon_large;
  wc.hIconSm = s.icon_small;
  wc.lpfnWndProc = ApplicationProc;
  wc.lpszClassName = kApplicationClass;
  ::RegisterClassExA(&wc);
  wc.lpfnWndProc = FormProc;
  wc.lpszClassName = kFormWindowClass;
  ::RegisterClassExA(&wc);
  wc.hIcon = wc.hIconSm = nullptr;
  wc.lpfnWndProc = PanelProc;
  wc.lpszClassName = kPanelWindowClass;
  ::RegisterClassExA(&wc);
  wc.lpfnWndProc = ImageProc;
  wc.lpszClassName = kImageWindowClass;
  ::RegisterClassExA(&wc);
  RegisterStandardControlClasses(s.control_classes);
  RegisterFileControlClasses(s.control_classes);
}

Win32ControlClassTable& Win32Backend::ControlClasses() { return state_->control_classes; }

Win32Backend::~Win32Backend() {
  State& s = *state_;
  for (std::uintptr_t socket : s.selected_sockets)
    ::WSAEventSelect(static_cast<::SOCKET>(socket), nullptr, 0);
  for (FormPeer* f : std::vector<FormPeer*>(s.forms))
    if (f->hwnd) {
      s.ForgetWindowsUnder(f->hwnd);
      ::DestroyWindow(f->hwnd);
      f->hwnd = nullptr;
    }
  for (Win32Peer* p : s.peers) {
    p->control->BackendPeer = nullptr;
    delete p;
  }
  if (s.application_window) ::DestroyWindow(s.application_window);
  for (auto& [key, font] : s.fonts) ::DeleteObject(font);
  for (auto& [color, brush] : s.brushes) ::DeleteObject(brush);
  if (s.socket_event) ::CloseHandle(s.socket_event);
  s.pictures.reset();
  for (const char* name : {kApplicationClass, kFormWindowClass, kPanelWindowClass, kImageWindowClass})
    ::UnregisterClassA(name, s.module);
  State::instance = nullptr;
}

void Win32Backend::PrepareProcess() {
  // A drive without a medium (an empty card reader in the chooser) is an error the program reports
  // itself, not a system box that stops it.
  ::SetErrorMode(SEM_FAILCRITICALERRORS);
  // The manifest declares it too; a program without one (the tests) asks here.
  ::SetProcessDPIAware();
  // Wine's loader looks for the DLLs that its own system DLLs load on demand (uxtheme's msimg32 when it
  // first draws a themed control, GDI+'s picture codecs and theirs) along the search path the process
  // started with, the program's folder first, whatever the restriction. Taken from the system folder
  // now, they are found already loaded then. (Windows applies the restriction to those loads itself.)
  for (const wchar_t* name : {L"msimg32.dll", L"windowscodecs.dll"}) win::win32::LoadSystemLibrary(name);
  // The common controls are loaded, not imported: an import is looked for in the program's folder first
  // (they are not among the DLLs Windows always takes from its own), and loading them now, after the
  // entry point restricted the search, takes the manifest's version 6 from the system. Without them the
  // standard controls still work, in the old look.
  using InitControls = decltype(&::InitCommonControlsEx);
  if (HMODULE comctl32 = win::win32::LoadSystemLibrary(L"comctl32.dll")) {
    auto init = reinterpret_cast<InitControls>(
        reinterpret_cast<void*>(::GetProcAddress(comctl32, "InitCommonControlsEx")));
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    if (init) init(&controls);
  }
}

void Win32Backend::Poll() {
  state_->SyncAll();
  // Inside a system message box the thread's queue is the box's loop's: its keys are the box's.
  if (!state_->box_pumps) state_->Pump();
  state_->PollSockets();
}

void Win32Backend::Wait(std::optional<Millis> deadline) {
  State& s = *state_;
  s.SyncAll();
  s.Pump();
  if (s.PollSockets()) return;
  if (Application && Application->PendingMessages() > 0) return;
  DWORD timeout = INFINITE;
  if (deadline) timeout = static_cast<DWORD>(std::clamp<Millis>(*deadline - s.clock.Now(), 0, 0x7FFFFFFF));
  DWORD handles = s.selected_sockets.empty() ? 0 : 1;
  // Input, a watched socket's readiness and the next timer end the wait; ticks are the framework's.
  ::MsgWaitForMultipleObjectsEx(handles, &s.socket_event, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  s.Pump();
  s.PollSockets();
}

void Win32Backend::FormShown(TForm& form) {
  State& s = *state_;
  FormPeer* p = s.EnsureFormPeer(form);
  if (!p || !p->hwnd) return;
  s.ShowApplicationWindow();
  s.dirty = true;
  s.SyncAll();
  if (!form.Placed) {
    RECT r;
    ::GetWindowRect(p->hwnd, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = s.Scale(form.Left()), y = s.Scale(form.Top());
    if (form.Position == poScreenCenter) {
      RECT work;
      ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
      // Centred, but never with its caption or its left edge off the work area (a wide message box at
      // a high DPI may be wider than the screen).
      x = std::max(static_cast<int>(work.left),
                   static_cast<int>(work.left + (work.right - work.left - w) / 2));
      y = std::max(static_cast<int>(work.top), static_cast<int>(work.top + (work.bottom - work.top - h) / 2));
    }
    ::SetWindowPos(p->hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    form.Placed = true;
  }
  // A modal form stays above the form it interrupts: that form owns it while it is up (the window
  // manager keeps an owned window over its owner). Every other form the application's window owns.
  HWND owner = s.application_window;
  if (Application && Application->TopModalForm() == &form) {
    const auto& modal = Application->ModalForms();
    TForm* below = modal.size() > 1 ? modal[modal.size() - 2] : Application->MainForm();
    Win32Peer* bp = below && below != &form ? PeerOf(*below) : nullptr;
    if (bp && bp->hwnd && ::IsWindowVisible(bp->hwnd)) owner = bp->hwnd;
  }
  if (reinterpret_cast<HWND>(::GetWindowLongPtrA(p->hwnd, GWLP_HWNDPARENT)) != owner)
    ::SetWindowLongPtrA(p->hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  s.EnableForms(nullptr);
  ::ShowWindow(p->hwnd, ::IsWindowEnabled(p->hwnd) ? SW_SHOW : SW_SHOWNA);
  if (::IsWindowEnabled(p->hwnd)) ::SetForegroundWindow(p->hwnd);
  p->focus_pending = true;
  s.ApplyFocus(*p);
}

void Win32Backend::FormHidden(TForm& form) {
  State& s = *state_;
  Win32Peer* p = PeerOf(form);
  if (!p || !p->hwnd) return;
  // A modal form that goes lets the forms below take input first, so that Windows hands the activation
  // back to one of them rather than to another program.
  s.EnableForms(&form);
  ::ShowWindow(p->hwnd, SW_HIDE);
  s.ActivateTopForm(&form);
  s.RefocusAll();
}

void Win32Backend::ControlChanged(TControl& control) {
  State& s = *state_;
  s.dirty = true;
  // A control taken off its parent hides now: its parent's window may go before the next sync.
  Win32Peer* p = PeerOf(control);
  if (p && p->hwnd && !AsForm(p) && !control.Parent()) ::ShowWindow(p->hwnd, SW_HIDE);
}

void Win32Backend::ControlDestroyed(TControl& control) {
  Win32Peer* p = PeerOf(control);
  if (!p) return;
  control.BackendPeer = nullptr;
  state_->DeletePeer(p);
}

void Win32Backend::FocusChanged(TForm& form, TWinControl*) {
  if (FormPeer* p = AsForm(PeerOf(form))) p->focus_pending = true;
}

void Win32Backend::RepaintNow(TForm& form) {
  State& s = *state_;
  s.SyncAll();
  Win32Peer* p = PeerOf(form);
  if (!p || !p->hwnd || !::IsWindowVisible(p->hwnd)) return;
  ::RedrawWindow(p->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ::GdiFlush();
}

void Win32Backend::ModalChanged() {
  State& s = *state_;
  s.EnableForms(nullptr);
  s.RefocusAll();
  if (!Application) return;
  if (TForm* top = Application->TopModalForm())
    if (Win32Peer* p = PeerOf(*top); p && p->hwnd && ::IsWindowVisible(p->hwnd))
      ::SetForegroundWindow(p->hwnd);
}

void Win32Backend::SocketWatchesChanged() {}

int Win32Backend::TextWidth(const TFont& font, const std::string& text) {
  State& s = *state_;
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, s.FontFor(font));
  SIZE size{};
  ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  // Back in the layout's pixels, rounded up so that the text fits.
  return (size.cx * 96 + s.dpi - 1) / s.dpi;
}

int Win32Backend::WorkAreaWidth() {
  RECT work;
  if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return 0;
  // In the layouts' pixels, rounded down so that what fits here fits on the screen.
  return (work.right - work.left) * 96 / state_->dpi;
}

}  // namespace ui
