// The system's message box: owned by the form the person is in, with a thread timer that keeps the
// framework's ticks and socket watches going in the box's own modal loop.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Where the ink of `line` ends when `dc` draws it: drawn off screen, in a bitmap of its own.
int InkWidth(HDC dc, std::string_view line, int measured) {
  TEXTMETRICA metrics{};
  ::GetTextMetricsA(dc, &metrics);
  const int width = measured + measured / 8 + metrics.tmMaxCharWidth + 8;  // room for any overdraw
  const int height = metrics.tmHeight;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!memory || !bitmap) {
    if (memory) ::DeleteDC(memory);
    return measured;
  }
  HGDIOBJ old_bitmap = ::SelectObject(memory, bitmap);
  HGDIOBJ old_font = ::SelectObject(memory, ::GetCurrentObject(dc, OBJ_FONT));
  ::RECT all{0, 0, width, height};
  ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::SetTextColor(memory, RGB(0, 0, 0));
  ::SetBkMode(memory, TRANSPARENT);
  ::TextOutA(memory, 0, 0, line.data(), static_cast<int>(line.size()));
  ::GdiFlush();
  int ink = 0;
  const auto* pixels = static_cast<const DWORD*>(bits);
  for (int y = 0; y < height; ++y)
    for (int x = width - 1; x >= ink; --x)
      if ((pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF) {
        ink = x + 1;
        break;
      }
  ::SelectObject(memory, old_font);
  ::SelectObject(memory, old_bitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  return ink;
}

// The box sizes its text to the lines as measured, but Wine draws a line a little wider than it
// measures it (a pixel in forty or so), which cut the end of every long line off. So once the box is
// laid out, its lines are drawn off screen in its own font, and the box is widened to where their ink
// ends; where drawing and measuring agree, nothing moves.
void WidenToFitText(HWND box) {
  HWND text = ::GetDlgItem(box, 0xFFFF);  // the system box's text
  if (!text) return;
  std::string content(static_cast<size_t>(::GetWindowTextLengthA(text)) + 1, '\0');
  content.resize(
      static_cast<size_t>(::GetWindowTextA(text, content.data(), static_cast<int>(content.size()))));
  ::RECT client{};
  ::GetClientRect(text, &client);
  HDC dc = ::GetDC(text);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(text, WM_GETFONT, 0, 0)));
  auto width = [dc](std::string_view piece) {
    SIZE size{};
    ::GetTextExtentPoint32A(dc, piece.data(), static_cast<int>(piece.size()), &size);
    return static_cast<int>(size.cx);
  };
  int needed = 0;
  for (const std::string& line : WrapText(content, client.right, width))
    if (!line.empty()) needed = std::max(needed, InkWidth(dc, line, width(line)));
  ::SelectObject(dc, old);
  ::ReleaseDC(text, dc);
  const int grow = needed + 1 - client.right;
  if (grow <= 0) return;
  ::RECT frame{};
  ::GetWindowRect(box, &frame);
  ::RECT work{};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int box_width = frame.right - frame.left + grow;
  const int left = std::max<int>(work.left, std::min<int>(frame.left - grow / 2, work.right - box_width));
  ::SetWindowPos(box, nullptr, left, frame.top, box_width, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ::RECT place{};
  ::GetWindowRect(text, &place);
  ::SetWindowPos(text, nullptr, 0, 0, place.right - place.left + grow, place.bottom - place.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The buttons stay centred under the text.
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    char name[16] = {};
    ::GetClassNameA(child, name, sizeof name);
    if (lstrcmpiA(name, "Button") != 0) continue;
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
    ::SetWindowPos(child, nullptr, place.left + grow / 2, place.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::InvalidateRect(box, nullptr, TRUE);
}

// Sees the system box of this thread come up, laid out, and fits it to its text.
LRESULT CALLBACK BoxShown(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    HWND hwnd = reinterpret_cast<HWND>(wparam);
    char name[16] = {};
    ::GetClassNameA(hwnd, name, sizeof name);
    if (lstrcmpA(name, "#32770") == 0) WidenToFitText(hwnd);
  }
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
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
  HHOOK fit = ::SetWindowsHookExA(WH_CBT, BoxShown, nullptr, ::GetCurrentThreadId());
  int answer = ::MessageBoxA(owner, shown.c_str(), caption.c_str(), flags & (MB_TYPEMASK | MB_ICONMASK));
  if (fit) ::UnhookWindowsHookEx(fit);
  ::KillTimer(nullptr, timer);
  s.box_timer = outer_timer;
  s.dirty = true;
  s.RefocusAll();
  return answer;
}

}  // namespace ui
