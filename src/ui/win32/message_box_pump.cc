// The system's message box: owned by the form the person is in, with a thread timer that keeps the
// framework's ticks and socket watches going in the box's own modal loop.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "ui/win32/backend_state.h"  // last: it brings in <windows.h>
#include "ui/word_wrap.h"

namespace ui {

namespace {

constexpr UINT kBoxPumpMs = 50;  // the longest a socket's readiness waits while a system box is up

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
  UINT_PTR outer_timer = s.box_timer;
  s.box_timer = 0;
  s.ArmBoxPump();
  UINT_PTR timer = s.box_timer;
  const std::string shown = WithLongWordsBroken(text);
  int answer = ::MessageBoxA(owner, shown.c_str(), caption.c_str(), flags & (MB_TYPEMASK | MB_ICONMASK));
  ::KillTimer(nullptr, timer);
  s.box_timer = outer_timer;
  s.dirty = true;
  s.RefocusAll();
  return answer;
}

}  // namespace ui
