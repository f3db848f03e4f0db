// The Win32 backend under Wine (its null display driver will do: windows, focus and activation are
// user32's): the windows it makes for forms and controls, where and when, the taskbar entry, and text
// measured in the form's fonts.
#include "support/win32/backend_fixture.h"

namespace ui {
namespace {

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

}  // namespace
}  // namespace ui
