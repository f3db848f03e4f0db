// Panels: a window of the backend's own class that holds the windows of the panel's controls and paints
// the panel's colour, bevel and caption. A click where no child lies is the panel's.
#include "ui/controls.h"
#include "ui/win32/backend_state.h"

namespace ui {

namespace {

// The panel's colour, its bevel and its caption, centred.
void PaintPanel(Win32Context& context, TPanel& panel, HWND hwnd, HDC dc) {
  RECT r;
  ::GetClientRect(hwnd, &r);
  ::FillRect(dc, &r, context.BrushFor(Rgb(panel.ColorUsed())));
  if (panel.BevelOuter == bvRaised) ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  if (panel.BevelOuter == bvLowered) ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  if (panel.Caption().empty()) return;
  HGDIOBJ old = ::SelectObject(dc, context.FontFor(panel.FontUsed()));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, panel.Enabled() ? Rgb(panel.FontUsed().Color) : ::GetSysColor(COLOR_GRAYTEXT));
  ::DrawTextA(dc, panel.Caption().c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, old);
}

}  // namespace

Win32ControlClass PanelClass() {
  Win32ControlClass c = WindowClass({kPanelWindowClass, WS_CLIPCHILDREN});
  c.paint = [](Win32Context& context, Win32Peer& p, HDC dc) {
    PaintPanel(context, static_cast<TPanel&>(*p.control), p.hwnd, dc);
  };
  c.add_to_look = [](TControl& control, RepaintKey& look) {
    look.bevel = static_cast<int>(static_cast<TPanel&>(control).BevelOuter);
  };
  c.container = true;
  c.takes_font = false;
  return c;
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = Win32Backend::State::instance;
  Win32Peer* p = state ? state->PeerOfWindow(hwnd) : nullptr;
  if (!p) return ::DefWindowProcA(hwnd, message, wparam, lparam);
  if (LRESULT result = 0; state->ContainerMessage(hwnd, *p, message, wparam, lparam, result)) return result;
  if (message == WM_LBUTTONUP) {
    // A click on the panel where no child lies (the controls it covers are out of reach).
    if (Application) {
      Application->InputClick(p->control, state->SecondOfDouble());
      state->dirty = true;
    }
    return 0;
  }
  if (message == WM_CLOSE) return 0;  // a child window closes with its form, never on its own
  return ::DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace ui
