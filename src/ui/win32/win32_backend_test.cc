// The Win32 backend under Wine (its null display driver will do: windows, focus and activation are
// user32's). Input is given to the native windows as the system delivers it (a click message, typed
// characters, a key press); what the tests check is what the controls became and what the windows show.
#include "ui/win32/win32_backend.h"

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
#include "ui/win32/win32_widgets.h"
#include "win/winsock.h"

// clang-format off
#include <windows.h>
#include "win/win32/undef_windows.h"
// clang-format on

namespace ui {
namespace {

constexpr char kCaption[] = "Win32 backend test";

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
BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM data) {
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

TEST_F(Win32BackendTest, AFormIsAWindowOfItsLayoutOwnedByTheApplicationsWindow) {
  Show();
  HWND window = FormWindow();
  ASSERT_NE(window, nullptr);
  RECT client;
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, Scaled(300));
  EXPECT_EQ(client.bottom, Scaled(200));
  LONG_PTR style = ::GetWindowLongPtrA(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  // One taskbar entry: the application's window, titled with the application's title, owns it. It is
  // shown, owned by nothing, and on the screen with a size (under Wine a window of no size or off the
  // screen never reaches the window manager, and the program had no entry); it draws nothing there.
  HWND owner = ::GetWindow(window, GW_OWNER);
  ASSERT_NE(owner, nullptr);
  char title[64] = {};
  ::GetWindowTextA(owner, title, sizeof title);
  EXPECT_STREQ(title, "Setup");
  EXPECT_TRUE(::IsWindowVisible(owner));
  EXPECT_EQ(::GetWindow(owner, GW_OWNER), nullptr);
  EXPECT_FALSE(::GetWindowLongPtrA(owner, GWL_EXSTYLE) & (WS_EX_TOOLWINDOW | WS_EX_APPWINDOW));
  EXPECT_FALSE(::GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  RECT entry, screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}, on_screen;
  ::GetWindowRect(owner, &entry);
  EXPECT_TRUE(::IntersectRect(&on_screen, &entry, &screen));
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(::GetWindowRgn(owner, region), NULLREGION);
  ::DeleteObject(region);
  EXPECT_NE(Child("Button", "Go"), nullptr);
  EXPECT_NE(Child("Edit", nullptr), nullptr);
}

class TProbe : public TWinControl {
 public:
  using TWinControl::TWinControl;
};
class TUnknown : public TWinControl {
 public:
  using TWinControl::TWinControl;
};

// The probe's own state, kept in its own peer type.
struct ProbePeer : Win32Peer {
  int syncs = 0;
  std::vector<int> commands;
};

TEST_F(Win32BackendTest, RegisteredClassesGetWindowsAtTheirLayoutPlaceAndUnknownOnesNone) {
  static ProbePeer* made;  // the class's hooks are plain functions: they reach the test through this
  made = nullptr;
  Win32ControlClass probe_class;
  probe_class.new_peer = []() -> std::unique_ptr<Win32Peer> {
    auto peer = std::make_unique<ProbePeer>();
    made = peer.get();
    return peer;
  };
  probe_class.create = [](Win32Context& context, Win32Peer& peer, WindowHandle parent) {
    ChildWindowSpec spec{"STATIC", SS_NOTIFY};
    spec.with_caption = true;
    return CreateChildWindow(context, peer, parent, spec);
  };
  probe_class.sync = [](Win32Context&, Win32Peer& peer) { ++static_cast<ProbePeer&>(peer).syncs; };
  probe_class.command = [](Win32Context&, Win32Peer& peer, int code) {
    static_cast<ProbePeer&>(peer).commands.push_back(code);
  };
  backend.ControlClasses().Register<TProbe>(probe_class);

  app.Title = "Setup";
  app.CreateForm(form);
  auto* panel = form->Add<TPanel>(15, 74, 200, 60, 4);
  auto* probe = new TProbe(form);
  probe->SetParent(panel);
  probe->SetBounds(55, 6, 20, 10);
  probe->SetCaption("Probe");
  auto* unknown = new TUnknown(form);
  unknown->SetParent(form);
  unknown->SetBounds(16, 16, 50, 50);
  unknown->SetCaption("Unknown");
  auto* orphan = new TCheckBox(form);  // on a control without a window: shown nowhere, no harm
  orphan->SetParent(unknown);
  orphan->SetBounds(0, 0, 100, 17);
  orphan->SetCaption("Orphan");
  // A class nobody registered takes its registered base class's window.
  auto* derived = form->Add<TBitBtn>(200, 10, 75, 25, 5);
  derived->SetCaption("Derived");
  form->ShowForm();
  Settle();

  HWND window = Descendant("Static", "Probe");
  ASSERT_NE(window, nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->hwnd, window);
  EXPECT_GT(made->syncs, 0);
  // In its panel, at its place there.
  HWND panel_window = ::GetParent(window);
  EXPECT_NE(panel_window, FormWindow());
  EXPECT_EQ(::GetParent(panel_window), FormWindow());
  RECT r;
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(HWND_DESKTOP, panel_window, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, Scaled(55));
  EXPECT_EQ(r.top, Scaled(6));
  EXPECT_EQ(r.right - r.left, Scaled(20));
  EXPECT_EQ(r.bottom - r.top, Scaled(10));
  EXPECT_EQ(Descendant("Static", "Unknown"), nullptr);
  EXPECT_EQ(Descendant("Button", "Orphan"), nullptr);
  EXPECT_NE(Child("Button", "Derived"), nullptr);

  // The window's notifications go to its class.
  ::SendMessageA(panel_window, WM_COMMAND, MAKEWPARAM(0, STN_CLICKED), reinterpret_cast<LPARAM>(window));
  EXPECT_EQ(made->commands, std::vector<int>{STN_CLICKED});
}

TEST_F(Win32BackendTest, ClicksOnNativeControlsBecomeTheFrameworksClicks) {
  Show();
  ::SendMessageA(Child("Button", "Go"), BM_CLICK, 0, 0);
  Settle();
  EXPECT_EQ(form->clicks, 1);

  // The framework toggles the check box; the window shows what it says.
  HWND check = Child("Button", "Option");
  ::SendMessageA(check, BM_CLICK, 0, 0);
  Settle();
  EXPECT_TRUE(form->Check->Checked());
  EXPECT_EQ(::SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  form->Check->SetChecked(false);
  Settle();
  EXPECT_EQ(::SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);

  // A disabled control's window is disabled: the system gives it no click.
  form->Go->SetEnabled(false);
  Settle();
  EXPECT_FALSE(::IsWindowEnabled(Child("Button", "Go")));
}

TEST_F(Win32BackendTest, AControlGetsItsWindowWhenFirstShownAndThenTakesClicks) {
  app.Title = "Setup";
  app.CreateForm(form);
  auto* panel = form->Add<TPanel>(10, 120, 200, 60, 4);
  panel->Hide();
  auto* later = new TButton(form);
  later->SetParent(panel);
  later->SetBounds(10, 10, 75, 25);
  later->SetCaption("Later");
  int later_clicks = 0;
  later->OnClick = [&](TObject*) { ++later_clicks; };
  form->ShowForm();
  Settle();
  // A panel the form shows later costs the start-up no window, nor do its children.
  EXPECT_EQ(Descendant("Button", "Later"), nullptr);

  panel->Show();
  Settle();
  HWND button = Descendant("Button", "Later");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(::IsWindowVisible(button));
  ::SendMessageA(button, BM_CLICK, 0, 0);
  Settle();
  EXPECT_EQ(later_clicks, 1);
}

TEST_F(Win32BackendTest, TypingBecomesTheEditsTextAndCodesTextShows) {
  Show();
  HWND edit = Child("Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  ::SendMessageA(edit, WM_CHAR, 'a', 1);
  ::SendMessageA(edit, WM_CHAR, 'b', 1);
  Settle();
  EXPECT_EQ(form->Edit->Text(), "ab");
  EXPECT_EQ(form->changes, 2);

  form->Edit->SetText("C:\\Program Files\\Vantiro");
  Settle();
  char text[64] = {};
  ::GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "C:\\Program Files\\Vantiro");
  EXPECT_EQ(form->Edit->Text(), "C:\\Program Files\\Vantiro");  // the window's echo changed nothing
}

TEST_F(Win32BackendTest, TabEnterAndEscapeDoWhatTheFrameworkSays) {
  Show();
  form->Edit->SetFocus();
  Settle();
  HWND edit = Child("Edit", nullptr);
  EXPECT_EQ(::GetFocus(), edit);

  Press(edit, VK_TAB);  // the edit's own Tab never applies: the framework moves the focus
  EXPECT_EQ(form->ActiveControl(), form->Check);
  EXPECT_EQ(::GetFocus(), Child("Button", "Option"));

  Press(::GetFocus(), VK_RETURN);  // Enter presses the default button wherever the focus is
  EXPECT_EQ(form->clicks, 1);
  Press(::GetFocus(), VK_ESCAPE);  // Escape presses the cancel button
  EXPECT_EQ(form->cancels, 1);
  Press(::GetFocus(), VK_SPACE);  // Space clicks the focused check box once
  EXPECT_TRUE(form->Check->Checked());
}

TEST_F(Win32BackendTest, FormsBelowAModalFormAreDisabled) {
  Show();
  auto* dialog = new TForm(&app);
  dialog->SetCaption("Modal");
  dialog->SetBounds(0, 0, 120, 80);
  app.PushModal(dialog);
  dialog->ShowForm();
  Settle();
  HWND modal = ::FindWindowA(nullptr, "Modal");
  ASSERT_NE(modal, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(FormWindow()));
  EXPECT_TRUE(::IsWindowEnabled(modal));

  dialog->HideForm();
  app.PopModal(dialog);
  Settle();
  EXPECT_TRUE(::IsWindowEnabled(FormWindow()));
  EXPECT_FALSE(::IsWindowVisible(modal));
}

// A press as the system delivers it: stamped with the time it is posted and the pointer's place.
void PressAndRelease(HWND target) {
  ::PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::PostMessageA(target, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

// The second click of a double click reaches only the control under the first: Go shows a panel whose
// button lies where Go was, and a quick second press there does nothing; on Go itself, or slower, or
// away from the first press, it is a click.
TEST_F(Win32BackendTest, TheSecondClickOfADoubleClickPressesOnlyWhatTheFirstPressed) {
  app.Title = "Setup";
  app.CreateForm(form);
  auto* panel = form->Add<TPanel>(0, 80, 200, 60, 4);
  panel->Hide();
  auto* ok = new TButton(form);
  ok->SetParent(panel);
  ok->SetBounds(10, 10, 75, 25);
  ok->SetCaption("OK");
  int ok_clicks = 0;
  ok->OnClick = [&](TObject*) { ++ok_clicks; };
  form->Go->OnClick = [&](TObject*) {
    ++form->clicks;
    panel->Show();
  };
  form->ShowForm();
  Settle();
  POINT home{5, 5};
  ::ClientToScreen(Child("Button", "Go"), &home);
  const UINT double_click_time = ::GetDoubleClickTime();

  struct Case {
    const char* name;
    bool on_ok;  // the second press goes to the panel's button (else to Go, the panel kept hidden)
    bool slow;   // it comes after the double-click time
    bool away;   // it comes with the pointer beyond the double-click rectangle
    int go_clicks;
    int ok_clicks;
  } cases[] = {
      {"a double click on Go lands on OK", true, false, false, 1, 0},
      {"a slower second click on OK", true, true, false, 1, 1},
      {"a quick second click far from the first", true, false, true, 1, 1},
      {"a double click on Go alone", false, false, false, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->clicks = ok_clicks = 0;
    panel->Hide();
    Settle();
    ::Sleep(double_click_time + 50);  // this case's first press starts afresh
    ::SetCursorPos(home.x, home.y);
    PressAndRelease(Child("Button", "Go"));
    Settle();
    if (!c.on_ok) panel->Hide();
    Settle();
    if (c.slow) ::Sleep(double_click_time + 50);
    if (c.away) ::SetCursorPos(home.x + ::GetSystemMetrics(SM_CXDOUBLECLK) * 2, home.y);
    PressAndRelease(c.on_ok ? Descendant("Button", "OK") : Child("Button", "Go"));
    Settle();
    EXPECT_EQ(form->clicks, c.go_clicks);
    EXPECT_EQ(ok_clicks, c.ok_clicks);
  }
}

// The system's message box open now with this caption, or null.
HWND SystemBox(const char* caption) { return ::FindWindowA("#32770", caption); }

// Message boxes are the system's: its dialog with the buttons asked for. While one is open its modal
// loop keeps the framework going: timer ticks and a socket's readiness arrive, and input queued for the
// form below is dropped, as it would be under the framework's own box.
TEST_F(Win32BackendTest, TheSystemsMessageBoxKeepsTicksAndSocketsGoing) {
  testing_support::Watchdog watchdog(std::chrono::seconds(60), "the system's message box to close");
  Show();
  testing_support::LoopbackServer server("127.0.0.1");
  win::WSADATA data;
  ASSERT_EQ(win::WSAStartup(0x0101, &data), 0);  // version 1.1
  win::SOCKET client = win::TcpSocket();
  ASSERT_NE(client, win::INVALID_SOCKET);
  std::uint32_t loopback = 0x7F000001;
  win::Connect(client, loopback, server.port());
  bool connected = false;
  app.WatchSocket(client, win::POLLWRNORM, [&](short) { connected = true; });

  auto* timer = new TTimer(form);
  timer->SetInterval(30);
  int ticks = 0;
  bool form_enabled = true, ok = false, cancel = false;
  timer->OnTimer = [&](TObject*) {
    HWND box = SystemBox("Box test");
    if (!box || ++ticks < 3 || !connected) return;
    form_enabled = ::IsWindowEnabled(FormWindow());
    ok = ::GetDlgItem(box, IDOK) != nullptr;
    cancel = ::GetDlgItem(box, IDCANCEL) != nullptr;
    timer->SetEnabled(false);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  };
  app.InputClick(form->Go);  // queued before the box: it reaches the form only under it
  int answer = app.MessageBox("Ticks and sockets go on.", "Box test", MB_OKCANCEL | MB_ICONERROR);
  EXPECT_EQ(answer, IDOK);
  EXPECT_GE(ticks, 3);
  EXPECT_TRUE(connected);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(cancel);
  EXPECT_FALSE(form_enabled);
  EXPECT_EQ(form->clicks, 0);
  Settle();
  EXPECT_EQ(SystemBox("Box test"), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(FormWindow()));
  win::closesocket(client);
  win::WSACleanup();
}

// A quit request taken inside the box (a timer closes the main form) ends the box as cancelled; a box
// opened afterwards ends at once.
TEST_F(Win32BackendTest, TheQuitRequestEndsTheSystemsMessageBox) {
  testing_support::Watchdog watchdog(std::chrono::seconds(60), "the quit request to end the box");
  Show();
  auto* timer = new TTimer(form);
  timer->SetInterval(30);
  bool box_seen = false;
  timer->OnTimer = [&](TObject*) {
    if (!SystemBox("Quit test")) return;
    box_seen = true;
    form->Close();  // the main form: the application terminates
  };
  EXPECT_EQ(app.MessageBox("The program ends.", "Quit test", MB_OKCANCEL), IDCANCEL);
  EXPECT_TRUE(box_seen);
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(app.MessageBox("Never shown.", "Quit test", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(app.MessageBox("Never shown.", "Quit test", MB_OK), IDOK);
}

// The application's window is the taskbar entry: minimising it (or the form) takes the form away,
// restoring it brings the form back, active and with its focus; activating the entry activates the form.
TEST_F(Win32BackendTest, TheTaskbarEntryMinimisesRestoresAndActivatesTheForm) {
  Show();
  form->Edit->SetFocus();
  Settle();
  HWND window = FormWindow();
  HWND entry = ::GetWindow(window, GW_OWNER);
  ASSERT_NE(entry, nullptr);

  ::SendMessageA(entry, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Settle();
  EXPECT_TRUE(::IsIconic(entry));
  EXPECT_FALSE(::IsWindowVisible(window));
  EXPECT_TRUE(form->Visible());  // to the framework it is still shown

  ::SendMessageA(entry, WM_SYSCOMMAND, SC_RESTORE, 0);
  Settle();
  EXPECT_FALSE(::IsIconic(entry));
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_EQ(::GetActiveWindow(), window);
  EXPECT_EQ(::GetFocus(), Child("Edit", nullptr));

  ::SetActiveWindow(entry);  // the person picks the entry (Alt+Tab)
  Settle();
  EXPECT_EQ(::GetActiveWindow(), window);

  // The form's own minimise box minimises the program, not the form alone.
  ::SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Settle();
  EXPECT_TRUE(::IsIconic(entry));
  EXPECT_FALSE(::IsIconic(window));
  EXPECT_FALSE(::IsWindowVisible(window));
  ::SendMessageA(entry, WM_SYSCOMMAND, SC_RESTORE, 0);
  Settle();
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_EQ(::GetActiveWindow(), window);
}

TEST_F(Win32BackendTest, TextWidthIsTheFontsWidthInLayoutPixels) {
  TFont font;
  int narrow = backend.TextWidth(font, "iiii");
  int wide = backend.TextWidth(font, "WWWW");
  EXPECT_GT(narrow, 0);
  EXPECT_GT(wide, narrow);
  EXPECT_EQ(backend.TextWidth(font, ""), 0);
  TFont big = font;
  big.Height = -22;
  EXPECT_GT(backend.TextWidth(big, "WWWW"), wide);
}

// A box laid out for this screen fits on it at any DPI: its long line is wrapped, not cut off.
TEST_F(Win32BackendTest, AMessageBoxWithALongLineFitsOnTheWorkArea) {
  RECT work;
  ASSERT_TRUE(::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  int work_width = work.right - work.left;
  EXPECT_LE(Scaled(backend.WorkAreaWidth()), work_width);
  EXPECT_GT(Scaled(backend.WorkAreaWidth() + 2), work_width);
  std::string text = "There was an error installing Vantiro.\r\r";
  for (int i = 0; i < 8; ++i) text += "Be sure that you have closed any previous version that is running. ";
  TMessageForm box(nullptr, text, "Setup", MB_OK | MB_ICONERROR);
  EXPECT_LE(Scaled(box.Width()), work_width);
  EXPECT_LE(box.Message->Left() + box.Message->Width(), box.Width());
  EXPECT_NE(box.Message->Caption(), text);
}

}  // namespace
}  // namespace ui
