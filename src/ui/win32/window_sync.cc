// Bringing the windows in line with the controls: a window for each control of a registered class,
// made when the control is first shown, placed, shown, enabled and stacked as the framework says.
#include <algorithm>
#include <vector>

#include "ui/win32/backend_state.h"

namespace ui {

Win32Peer* Win32Backend::State::EnsurePeer(TControl& control) {
  if (Win32Peer* p = PeerOf(control)) return p;
  const Win32ControlClass* control_class = control_classes.Find(control);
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
    bool shown = c->ShowsWindow();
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

}  // namespace ui
