// Input to the Win32 backend under Wine, given to the native windows as the system delivers it (a click
// message, typed characters, a key press, a press of the mouse button); what the tests check is what the
// controls became and what the windows show.
#include "support/win32/backend_fixture.h"

namespace ui {
namespace {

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

}  // namespace
}  // namespace ui
