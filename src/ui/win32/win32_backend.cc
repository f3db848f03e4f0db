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
#include "ui/word_wrap.h"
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
// clang-format on

namespace ui {

namespace {

// What the backend keeps for a form.
struct FormPeer : Win32Peer {
  bool focus_pending = false;  // the framework moved the focus and the window has not followed
};

FormPeer* AsForm(Win32Peer* p) { return dynamic_cast<FormPeer*>(p); }

Win32Peer* PeerOf(const TControl& control) { return static_cast<Win32Peer*>(control.BackendPeer); }

constexpr char kApplicationClass[] = "VantiroSetupApplication";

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

LRESULT CALLBACK ApplicationProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ContainerProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ImageProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace

struct Win32Backend::State : Win32Context {
  explicit State(Clock& c) : clock(c) { module = ::GetModuleHandleA(nullptr); }

  Clock& clock;
  HWND application_window = nullptr;
  HICON icon_large = nullptr, icon_small = nullptr;
  std::vector<FormPeer*> forms;  // forms that have a window
  std::set<Win32Peer*> peers;
  HWND last_focus = nullptr;
  // The latest left-button press, by the system's time and screen place, and whether it was the
  // second (or later) press of a double click (`in_press` and `second_press` are the context's).
  DWORD press_time = 0;
  POINT press_at{};
  bool pressed_before = false;
  std::set<WPARAM> keys_taken;  // key presses given to the framework: their releases are ours too
  HANDLE socket_event = nullptr;
  std::set<std::uintptr_t> selected_sockets;  // sockets tied to socket_event
  int box_pumps = 0;  // the framework's messages being dispatched from inside a system message box

  static State* instance;  // window procedures have no other way in

  void EnsureApplicationWindow();
  void ShowApplicationWindow();
  Win32Peer* EnsurePeer(TControl& control);
  FormPeer* EnsureFormPeer(TForm& form);
  void DeletePeer(Win32Peer* peer);
  void ForgetWindowsUnder(HWND hwnd);

  void SyncAll();
  void SyncForm(FormPeer& form_peer);
  void SyncChildren(TWinControl& parent, HWND parent_window);
  void SyncControl(Win32Peer& peer);
  void ApplyFocus(FormPeer& form_peer);
  void RefocusAll() {
    for (FormPeer* f : forms) f->focus_pending = true;
  }
  void EnableForms(const TForm* leaving);
  // The taskbar entry minimised: the forms go with it; restored: they come back, the top one active.
  void MinimizeApplication();
  void RestoreApplication();
  std::vector<HWND> hidden_by_minimize;
  void ActivateTopForm(const TForm* leaving);

  void Pump();
  void ArmBoxPump();
  void NoticePress(const MSG& msg);
  bool TakeKey(const MSG& msg);
  void NoticeFocus();
  bool PollSockets();

  LRESULT Command(Win32Peer& peer, int code);
  LRESULT ControlColor(HDC dc, Win32Peer& peer);
  bool DrawItem(const DRAWITEMSTRUCT& item);
};

Win32Backend::State* Win32Backend::State::instance = nullptr;

// ---- windows for forms and controls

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

FormPeer* Win32Backend::State::EnsureFormPeer(TForm& form) {
  if (Win32Peer* p = PeerOf(form)) return AsForm(p);
  EnsureApplicationWindow();
  auto* p = new FormPeer;
  p->control = &form;
  form.BackendPeer = static_cast<Win32Peer*>(p);
  peers.insert(p);

  // Every form is a popup owned by the application's window: on Windows it looks as an overlapped window
  // does, and under Wine an owned popup is a dialog to the window manager, which gives it the keyboard
  // when it appears (an owned overlapped window is kept off the taskbar and, being a normal window off
  // the taskbar, never gets the keyboard from the manager).
  DWORD style = WS_CLIPCHILDREN | WS_POPUP, ex_style = 0;
  switch (form.BorderStyle) {
    case bsNone:
      break;
    case bsSizeable:
      style |= WS_CAPTION | WS_THICKFRAME;
      break;
    case bsDialog:
      style |= WS_CAPTION;
      ex_style |= WS_EX_DLGMODALFRAME;
      break;
    case bsToolWindow:
      style |= WS_CAPTION;
      ex_style |= WS_EX_TOOLWINDOW;
      break;
    case bsSingle:
      style |= WS_CAPTION;
      break;
  }
  if (form.BorderStyle != bsNone && form.BorderIcons.SystemMenu) {
    style |= WS_SYSMENU;
    if (form.BorderIcons.Minimize && form.BorderStyle != bsDialog) style |= WS_MINIMIZEBOX;
    if (form.BorderIcons.Maximize && form.BorderStyle == bsSizeable) style |= WS_MAXIMIZEBOX;
  }
  RECT r{0, 0, Scale(form.ClientWidth()), Scale(form.ClientHeight())};
  ::AdjustWindowRectEx(&r, style, FALSE, ex_style);
  p->hwnd =
      ::CreateWindowExA(ex_style, kFormWindowClass, form.Caption().c_str(), style, 0, 0, r.right - r.left,
                        r.bottom - r.top, application_window, nullptr, module, nullptr);
  p->text = form.Caption();
  by_hwnd[p->hwnd] = p;
  if (icon_large) ::SendMessageA(p->hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_large));
  if (icon_small) ::SendMessageA(p->hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_small));
  forms.push_back(p);
  return p;
}

Win32Peer* Win32Backend::State::EnsurePeer(TControl& control) {
  if (Win32Peer* p = PeerOf(control)) return p;
  const Win32ControlClass* control_class = Win32ControlClasses().Find(control);
  Win32Peer* p =
      control_class && control_class->new_peer ? control_class->new_peer().release() : new Win32Peer;
  p->control = &control;
  p->control_class = control_class;
  control.BackendPeer = p;
  peers.insert(p);
  return p;
}

void Win32Backend::State::ForgetWindowsUnder(HWND hwnd) {
  for (Win32Peer* p : peers)
    if (p->hwnd && p->hwnd != hwnd && ::IsChild(hwnd, p->hwnd)) {
      by_hwnd.erase(p->hwnd);
      p->hwnd = nullptr;
      p->order.clear();
    }
}

void Win32Backend::State::DeletePeer(Win32Peer* p) {
  if (FormPeer* f = AsForm(p)) forms.erase(std::remove(forms.begin(), forms.end(), f), forms.end());
  if (p->hwnd) {
    // The children's windows go with this one: their controls get new ones if they live on.
    ForgetWindowsUnder(p->hwnd);
    by_hwnd.erase(p->hwnd);
    ::DestroyWindow(p->hwnd);
  }
  peers.erase(p);
  delete p;
  dirty = true;
}

// ---- bringing windows in line with controls

void Win32Backend::State::SyncAll() {
  if (!dirty) {
    for (FormPeer* f : forms)
      if (f->focus_pending) ApplyFocus(*f);
    return;
  }
  dirty = false;
  for (FormPeer* f : std::vector<FormPeer*>(forms)) SyncForm(*f);
  for (FormPeer* f : forms)
    if (f->focus_pending) ApplyFocus(*f);
}

void Win32Backend::State::SyncForm(FormPeer& fp) {
  auto& form = static_cast<TForm&>(*fp.control);
  if (form.Caption() != fp.text) SetText(fp, form.Caption());
  RECT client;
  ::GetClientRect(fp.hwnd, &client);
  int w = Scale(form.ClientWidth()), h = Scale(form.ClientHeight());
  if (client.right != w || client.bottom != h) {
    RECT r{0, 0, w, h};
    ::AdjustWindowRectEx(&r, static_cast<DWORD>(::GetWindowLongPtrA(fp.hwnd, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrA(fp.hwnd, GWL_EXSTYLE)));
    ::SetWindowPos(fp.hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RepaintKey look;
  look.color = form.ColorUsed();
  if (look != fp.look) {
    fp.look = look;
    ::InvalidateRect(fp.hwnd, nullptr, TRUE);
  }
  SyncChildren(form, fp.hwnd);
}

void Win32Backend::State::SyncChildren(TWinControl& parent, HWND parent_window) {
  Win32Peer* parent_peer = PeerOf(parent);
  std::vector<HWND> order;
  for (TControl* c : parent.Controls()) {
    Win32Peer* p = EnsurePeer(*c);
    const Win32ControlClass* control_class = p->control_class;
    if (!control_class) continue;
    // A control gets its window when it is first shown: the panels a form shows later (and what they
    // hold) cost the start-up nothing.
    if (!p->hwnd && !c->Visible()) continue;
    if (!p->hwnd &&
        !(control_class->create ? control_class->create(*this, *p, parent_window)
                                : CreateChildWindow(*this, *p, parent_window, control_class->window)))
      continue;
    if (::GetParent(p->hwnd) != parent_window) ::SetParent(p->hwnd, parent_window);
    order.push_back(p->hwnd);
    TRect r = c->BoundsRect();
    RECT now;
    ::GetWindowRect(p->hwnd, &now);
    ::MapWindowPoints(HWND_DESKTOP, parent_window, reinterpret_cast<POINT*>(&now), 2);
    WindowBounds b{Scale(r.Left), Scale(r.Top), Scale(r.Width), Scale(r.Height)};
    if (control_class->place) control_class->place(*this, *p, b);
    int x = b.x, y = b.y, w = b.w, h = b.h;
    if (now.left != x || now.top != y || now.right - now.left != w || (h && now.bottom - now.top != h))
      ::SetWindowPos(p->hwnd, nullptr, x, y, w, h ? h : now.bottom - now.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // A control under a visible panel stays visible to the framework, but neither Tab nor the mouse
    // may reach it. Pictures and labels stay: the panel covers them.
    bool shown = c->Visible() && !(dynamic_cast<TWinControl*>(c) && c->IsCovered());
    bool visible = (::GetWindowLongPtrA(p->hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != visible) ::ShowWindow(p->hwnd, shown ? SW_SHOWNA : SW_HIDE);
    if (c->Enabled() != (::IsWindowEnabled(p->hwnd) != 0)) ::EnableWindow(p->hwnd, c->Enabled());
    SyncControl(*p);
    if (control_class->container) SyncChildren(static_cast<TWinControl&>(*c), p->hwnd);
  }
  // The framework lists children bottom first; Windows stacks the first child on top.
  if (parent_peer && parent_peer->order != order) {
    parent_peer->order = order;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      ::SetWindowPos(*it, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::InvalidateRect(parent_window, nullptr, TRUE);
  }
}

void Win32Backend::State::SyncControl(Win32Peer& p) {
  TControl& c = *p.control;
  const Win32ControlClass& control_class = *p.control_class;
  HFONT font = FontFor(c.FontUsed());
  if (font != p.font && control_class.takes_font) {
    p.font = font;
    ::SendMessageA(p.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (control_class.font_changed) control_class.font_changed(*this, p);
  }
  if (control_class.sync) control_class.sync(*this, p);
  // Whatever is drawn from the control's state (colours, captions we paint, the picture) is drawn again
  // when that state changed.
  RepaintKey look;
  look.color = c.ColorUsed();
  look.behind = c.Parent() ? c.Parent()->ColorUsed() : clBtnFace;
  look.font_color = c.FontUsed().Color;
  look.caption = c.Caption();
  look.enabled = c.Enabled();
  look.font = font;
  if (control_class.add_to_look) control_class.add_to_look(c, look);
  if (look != p.look) {
    p.look = std::move(look);
    ::InvalidateRect(p.hwnd, nullptr, TRUE);
  }
}

// ---- focus, activation, modality

void Win32Backend::State::ApplyFocus(FormPeer& fp) {
  auto& form = static_cast<TForm&>(*fp.control);
  // Only the active window follows at once; another one takes the focus when activated, so typing never
  // lands in a window the user is not in.
  if (!form.Visible() || ::GetActiveWindow() != fp.hwnd) return;
  fp.focus_pending = false;
  TWinControl* target = form.ActiveControl();
  Win32Peer* tp = target ? PeerOf(*target) : nullptr;
  HWND want =
      tp && tp->hwnd && ::IsWindowVisible(tp->hwnd) && ::IsWindowEnabled(tp->hwnd) ? tp->hwnd : fp.hwnd;
  if (::GetFocus() != want) {
    ::SetFocus(want);
    if (tp && tp->hwnd == want && tp->control_class && tp->control_class->focused)
      tp->control_class->focused(*tp);
  }
  last_focus = ::GetFocus();
}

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

void Win32Backend::State::EnableForms(const TForm* leaving) {
  if (!Application) return;
  std::vector<TForm*> modal = Application->ModalForms();
  modal.erase(std::remove(modal.begin(), modal.end(), leaving), modal.end());
  TForm* top = modal.empty() ? nullptr : modal.back();
  for (FormPeer* f : forms) {
    bool enabled = !top || f->control == top;
    if (enabled != (::IsWindowEnabled(f->hwnd) != 0)) ::EnableWindow(f->hwnd, enabled);
  }
}

void Win32Backend::State::ActivateTopForm(const TForm* leaving) {
  if (!Application) return;
  std::vector<TForm*> modal = Application->ModalForms();
  modal.erase(std::remove(modal.begin(), modal.end(), leaving), modal.end());
  TForm* top = modal.empty() ? Application->MainForm() : modal.back();
  Win32Peer* p = top ? PeerOf(*top) : nullptr;
  if (p && p->hwnd && top != leaving && ::IsWindowVisible(p->hwnd)) ::SetForegroundWindow(p->hwnd);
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

LRESULT Win32Backend::State::Command(Win32Peer& p, int code) {
  if (!Application || setting_text) return 0;
  if (p.control_class && p.control_class->command) p.control_class->command(*this, p, code);
  // Whatever the framework makes of the input, the window shows it at the next sync (a refused
  // selection goes back).
  dirty = true;
  return 0;
}

// ---- the system's drawing of the controls

LRESULT Win32Backend::State::ControlColor(HDC dc, Win32Peer& p) {
  TControl& c = *p.control;
  ::SetTextColor(dc, Rgb(c.FontUsed().Color));
  TColor background = c.ColorUsed();
  if (p.control_class && p.control_class->color)
    background = p.control_class->color(c, dc);
  else
    ::SetBkColor(dc, Rgb(background));
  return reinterpret_cast<LRESULT>(BrushFor(Rgb(background)));
}

bool Win32Backend::State::DrawItem(const DRAWITEMSTRUCT& item) {
  Win32Peer* p = PeerOfWindow(item.hwndItem);
  if (!p || !p->control_class || !p->control_class->draw_item) return false;
  p->control_class->draw_item(*this, *p, item);
  return true;
}

// ---- window procedures

namespace {

// The application's window is the program's taskbar entry: what the person does to the entry happens
// to the forms.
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

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = Win32Backend::State::instance;
  Win32Peer* p = state ? state->PeerOfWindow(hwnd) : nullptr;
  if (!p) return ::DefWindowProcA(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_ERASEBKGND: {
      RECT r;
      ::GetClientRect(hwnd, &r);
      ::FillRect(reinterpret_cast<HDC>(wparam), &r, state->BrushFor(Rgb(p->control->ColorUsed())));
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      if (p->control_class && p->control_class->paint) p->control_class->paint(*state, *p, dc);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_COMMAND:
      if (Win32Peer* from = state->PeerOfWindow(reinterpret_cast<HWND>(lparam)))
        return state->Command(*from, HIWORD(wparam));
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:  // not WM_CTLCOLORBTN: push buttons keep the system's face
      if (Win32Peer* from = state->PeerOfWindow(reinterpret_cast<HWND>(lparam)))
        return state->ControlColor(reinterpret_cast<HDC>(wparam), *from);
      break;
    case WM_DRAWITEM:
      if (state->DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))) return TRUE;
      break;
    case WM_LBUTTONUP:
      // A click on a panel where no child lies (the controls it covers are out of reach).
      if (!AsForm(p) && Application) {
        Application->InputClick(p->control, state->SecondOfDouble());
        state->dirty = true;
      }
      return 0;
    case WM_ACTIVATE:
      if (FormPeer* form = AsForm(p); form && LOWORD(wparam) != WA_INACTIVE) {
        // The window got the keyboard: it goes to the control the framework has focused.
        form->focus_pending = true;
        state->ApplyFocus(*form);
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      // A form's minimise box minimises the program: its entry, with every form.
      if (AsForm(p) && (wparam & 0xFFF0) == SC_MINIMIZE) {
        state->MinimizeApplication();
        return 0;
      }
      break;
    case WM_CLOSE:
      // The close box, the system menu's Close and Alt+F4 ask the framework; it decides.
      if (AsForm(p) && Application) {
        Application->InputClose(static_cast<TForm*>(p->control));
        state->dirty = true;
      }
      return 0;
    default:
      break;
  }
  return ::DefWindowProcA(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK ImageProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = Win32Backend::State::instance;
  Win32Peer* p = state ? state->PeerOfWindow(hwnd) : nullptr;
  if (!p) return ::DefWindowProcA(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_NCHITTEST:
      // Without a click handler the picture lets clicks through to what lies below it.
      if (!p->control->OnClick) return HTTRANSPARENT;
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      if (p->control_class && p->control_class->paint) p->control_class->paint(*state, *p, dc);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONUP:
      if (Application) Application->InputClick(p->control, state->SecondOfDouble());
      return 0;
    default:
      break;
  }
  return ::DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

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
  wc.lpfnWndProc = ContainerProc;
  wc.lpszClassName = kFormWindowClass;
  ::RegisterClassExA(&wc);
  wc.hIcon = wc.hIconSm = nullptr;
  wc.lpszClassName = kPanelWindowClass;
  ::RegisterClassExA(&wc);
  wc.lpfnWndProc = ImageProc;
  wc.lpszClassName = kImageWindowClass;
  ::RegisterClassExA(&wc);
  RegisterStandardControlClasses();
  RegisterFileControlClasses();
}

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

namespace {

constexpr UINT kBoxPumpMs = 50;  // the longest a socket's readiness waits while a system box is up
UINT_PTR box_timer = 0;

// Ends every dialog of the thread (the system's message boxes) as cancelled.
BOOL CALLBACK CancelDialog(HWND hwnd, LPARAM) {
  char name[16] = {};
  ::GetClassNameA(hwnd, name, sizeof name);
  if (lstrcmpA(name, "#32770") == 0) ::EndDialog(hwnd, IDCANCEL);
  return TRUE;
}

// Runs in the system box's modal loop: the framework's due ticks, socket notifications and whatever
// else waits in its queue are dispatched, as the framework's own nested loop would.
void CALLBACK BoxPump(HWND, UINT, UINT_PTR, DWORD) {
  auto* state = Win32Backend::State::instance;
  if (!state || !Application) return;
  ++state->box_pumps;
  Application->ProcessMessages();
  --state->box_pumps;
  if (Application->Terminated()) {
    ::EnumThreadWindows(::GetCurrentThreadId(), CancelDialog, 0);
    return;
  }
  state->ArmBoxPump();
}

// The system's message box breaks lines only between words, so a path with one very long folder name
// would make it wider than the screen and cut the path off. Such words get line breaks of their own,
// measured in the box's font, at half the work area's width, so the box stays on the screen.
std::string WithLongWordsBroken(const std::string& text) {
  ::NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  ::RECT work{};
  if (!::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) ||
      !::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
    return text;
  HFONT font = ::CreateFontIndirectA(&metrics.lfMessageFont);
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  auto width = [dc](std::string_view piece) {
    SIZE size{};
    ::GetTextExtentPoint32A(dc, piece.data(), static_cast<int>(piece.size()), &size);
    return static_cast<int>(size.cx);
  };
  std::string broken = BreakLongWords(text, std::max<int>((work.right - work.left) / 2, 200), width, "\r\n");
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  ::DeleteObject(font);
  return broken;
}

}  // namespace

// Due again at the framework's next tick, and no later than kBoxPumpMs (sockets are polled).
void Win32Backend::State::ArmBoxPump() {
  Millis wait = kBoxPumpMs;
  if (Application)
    if (std::optional<Millis> due = Application->NextTimerDue())
      wait = std::clamp<Millis>(*due - clock.Now(), 0, wait);
  box_timer =
      ::SetTimer(nullptr, box_timer, static_cast<UINT>(std::max<Millis>(wait, USER_TIMER_MINIMUM)), BoxPump);
}

std::optional<int> Win32Backend::SystemMessageBox(const std::string& text, const std::string& caption,
                                                  unsigned flags) {
  State& s = *state_;
  s.SyncAll();  // the forms below take no input now
  // Owned by the form the person is in, so that it stays above it; before any form, by the
  // application's window, which gives it the taskbar entry.
  HWND owner = ::GetActiveWindow();
  if (!AsForm(s.PeerOfWindow(owner)) || !::IsWindowVisible(owner)) {
    owner = nullptr;
    for (FormPeer* f : s.forms)
      if (f->hwnd && ::IsWindowVisible(f->hwnd)) owner = f->hwnd;
  }
  if (!owner) {
    s.ShowApplicationWindow();
    owner = s.application_window;
  }
  UINT_PTR outer_timer = box_timer;
  box_timer = 0;
  s.ArmBoxPump();
  UINT_PTR timer = box_timer;
  const std::string shown = WithLongWordsBroken(text);
  int answer = ::MessageBoxA(owner, shown.c_str(), caption.c_str(), flags & (MB_TYPEMASK | MB_ICONMASK));
  ::KillTimer(nullptr, timer);
  box_timer = outer_timer;
  s.dirty = true;
  s.RefocusAll();
  return answer;
}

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
