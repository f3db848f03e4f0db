// What a window that holds the controls' windows (a form, a panel) does for them: its background and
// painting, and their notifications, colours and owner-drawn entries passed on to their classes.
#include "ui/win32/backend_state.h"

namespace ui {

bool Win32Backend::State::ContainerMessage(HWND hwnd, Win32Peer& p, UINT message, WPARAM wparam,
                                           LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT r;
      ::GetClientRect(hwnd, &r);
      ::FillRect(reinterpret_cast<HDC>(wparam), &r, BrushFor(Rgb(p.control->ColorUsed())));
      result = 1;
      return true;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      if (p.control_class && p.control_class->paint) p.control_class->paint(*this, p, dc);
      ::EndPaint(hwnd, &ps);
      result = 0;
      return true;
    }
    case WM_COMMAND:
      if (Win32Peer* from = PeerOfWindow(reinterpret_cast<HWND>(lparam))) {
        result = Command(*from, HIWORD(wparam));
        return true;
      }
      return false;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:  // not WM_CTLCOLORBTN: push buttons keep the system's face
      if (Win32Peer* from = PeerOfWindow(reinterpret_cast<HWND>(lparam))) {
        result = ControlColor(reinterpret_cast<HDC>(wparam), *from);
        return true;
      }
      return false;
    case WM_DRAWITEM:
      if (DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))) {
        result = TRUE;
        return true;
      }
      return false;
    default:
      return false;
  }
}

LRESULT Win32Backend::State::Command(Win32Peer& p, int code) {
  if (!Application || setting_text) return 0;
  if (p.control_class && p.control_class->command) p.control_class->command(*this, p, code);
  // Whatever the framework makes of the input, the window shows it at the next sync (a refused
  // selection goes back).
  dirty = true;
  return 0;
}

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

}  // namespace ui
