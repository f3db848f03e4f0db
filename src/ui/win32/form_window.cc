// The forms' windows: made as the form's border asks, activated, enabled by modality, and the form
// procedure (activation, minimise box, close box).
#include <algorithm>
#include <vector>

#include "ui/win32/backend_state.h"

namespace ui {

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

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = Win32Backend::State::instance;
  FormPeer* form = state ? AsForm(state->PeerOfWindow(hwnd)) : nullptr;
  if (!form) return ::DefWindowProcA(hwnd, message, wparam, lparam);
  if (LRESULT result = 0; state->ContainerMessage(hwnd, *form, message, wparam, lparam, result))
    return result;
  switch (message) {
    case WM_LBUTTONUP:
      return 0;  // a click on the form where no control lies is nobody's
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) {
        // The window got the keyboard: it goes to the control the framework has focused.
        form->focus_pending = true;
        state->ApplyFocus(*form);
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      // A form's minimise box minimises the program: its entry, with every form.
      if ((wparam & 0xFFF0) == SC_MINIMIZE) {
        state->MinimizeApplication();
        return 0;
      }
      break;
    case WM_CLOSE:
      // The close box, the system menu's Close and Alt+F4 ask the framework; it decides.
      if (Application) {
        Application->InputClose(static_cast<TForm*>(form->control));
        state->dirty = true;
      }
      return 0;
    default:
      break;
  }
  return ::DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace ui
