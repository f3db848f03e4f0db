// What the Win32 backend's tests (src/ui/win32) share: a form of each input control, and the fixture
// that shows it under Wine and finds its windows. Header-only; it includes <windows.h> after the
// framework's headers, as the backend's files do, so a test file includes it after its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/watchdog.h"
#include "support/win32/loopback_server.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/forms.h"
#include "ui/message_box.h"
#include "ui/timer.h"
#include "ui/win32/win32_backend.h"
#include "ui/win32/win32_widgets.h"
#include "win/winsock.h"

#include "win/win32/windows_api.h"

namespace ui {

inline constexpr char kCaption[] = "Win32 backend test";

// An edit, a check box, a default button and a cancel button, in that tab order.
class TTestForm : public TForm {
 public:
  explicit TTestForm(TComponent* owner) : TForm(owner) {
    Name = "TestForm";
    SetCaption(kCaption);
    SetBounds(0, 0, 300, 200);
    BorderStyle = bsSingle;
    BorderIcons = TBorderIcons{true, true, false};
    Position = poScreenCenter;
    Edit = Add<TEdit>(10, 10, 120, 21, 0);
    Edit->OnChange = [this](TObject*) { ++changes; };
    Check = Add<TCheckBox>(10, 40, 120, 17, 1);
    Check->SetCaption("Option");
    Go = Add<TButton>(10, 90, 75, 25, 2);
    Go->SetCaption("Go");
    Go->Default = true;
    Go->OnClick = [this](TObject*) { ++clicks; };
    Stop = Add<TButton>(95, 90, 75, 25, 3);
    Stop->SetCaption("Stop");
    Stop->Cancel = true;
    Stop->OnClick = [this](TObject*) { ++cancels; };
  }

  template <class T>
  T* Add(int left, int top, int width, int height, int tab_order) {
    T* control = new T(this);
    control->SetParent(this);
    control->SetBounds(left, top, width, height);
    control->TabOrder = tab_order;
    control->TabStop = true;
    return control;
  }

  TEdit* Edit;
  TCheckBox* Check;
  TButton* Go;
  TButton* Stop;
  int changes = 0, clicks = 0, cancels = 0;
};

struct WantedWindow {
  const char* window_class;
  const char* text;
  HWND found;
};

// Enumeration callbacks are the system's calling convention (stdcall on i686): a function, not a lambda.
inline BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM data) {
  auto& wanted = *reinterpret_cast<WantedWindow*>(data);
  char name[64] = {}, caption[64] = {};
  ::GetClassNameA(hwnd, name, sizeof name);
  ::GetWindowTextA(hwnd, caption, sizeof caption);
  if (lstrcmpiA(name, wanted.window_class) == 0 && lstrcmpA(caption, wanted.text) == 0) wanted.found = hwnd;
  return wanted.found == nullptr;
}

class Win32BackendTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Win32Backend::PrepareProcess(); }

  void Show() {
    app.Title = "Setup";
    app.CreateForm(form);
    form->ShowForm();
    Settle();
  }
  // Lets the backend take what the windows reported and the framework dispatch it, then sync again.
  void Settle() {
    for (int i = 0; i < 4; ++i) app.ProcessMessages();
  }
  HWND FormWindow() const { return ::FindWindowA(nullptr, kCaption); }
  HWND Child(const char* window_class, const char* text) const {
    return ::FindWindowExA(FormWindow(), nullptr, window_class, text);
  }
  // A window of the class with the text anywhere under the form (in a panel too), or null.
  HWND Descendant(const char* window_class, const char* text) const {
    WantedWindow wanted{window_class, text, nullptr};
    ::EnumChildWindows(FormWindow(), MatchWindow, reinterpret_cast<LPARAM>(&wanted));
    return wanted.found;
  }
  static int Scaled(int pixels) {
    HDC screen = ::GetDC(nullptr);
    int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return ::MulDiv(pixels, dpi < 96 ? 96 : dpi, 96);
  }
  void Press(HWND target, WPARAM key) {
    ::PostMessageA(target, WM_KEYDOWN, key, 1);
    ::PostMessageA(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    Settle();
  }

  MonotonicClock clock;
  Win32Backend backend{clock};
  TApplication app{backend, clock};
  TTestForm* form = nullptr;
};

}  // namespace ui
