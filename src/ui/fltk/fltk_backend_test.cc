// The FLTK backend on a real display (Xvfb in CI; the display tests skip when none answers) and FLTK's
// loop without one (timers, sockets). Input is given as FLTK events to the form's window, as the X
// server would deliver it; what the tests check is what the controls became and what the window shows.
#include "ui/fltk/fltk_backend.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "support/fltk_test_input.h"
#include "support/loopback_server.h"
#include "support/watchdog.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/fltk/fltk_widgets.h"
#include "ui/forms.h"
#include "ui/message_box.h"
#include "ui/timer.h"
#include "win/codepage.h"
#include "win/winsock.h"

namespace ui {
namespace {

// An edit, two check boxes and a button; a hidden red panel lies over the first check box only.
class TTestForm : public TForm {
 public:
  explicit TTestForm(TComponent* owner) : TForm(owner) {
    Name = "TestForm";
    SetCaption("FLTK backend test");
    SetBounds(0, 0, 300, 200);
    Position = poScreenCenter;
    Edit = Add<TEdit>(10, 10, 120, 21, 0);
    Edit->OnChange = [this](TObject*) { ++changes; };
    Check = Add<TCheckBox>(10, 40, 120, 17, 1);
    Check->SetCaption("First");
    Check2 = Add<TCheckBox>(10, 62, 120, 17, 2);
    Check2->SetCaption("Second");
    Button = Add<TButton>(10, 90, 75, 25, 3);
    Button->SetCaption("Go");
    Button->OnClick = [this](TObject*) { ++clicks; };
    Panel = Add<TPanel>(5, 35, 150, 25, 4);
    Panel->BevelOuter = bvNone;
    Panel->SetColor(clRed);
    Panel->Hide();
  }

  template <class T>
  T* Add(int left, int top, int width, int height, int tab_order) {
    T* control = new T(this);
    control->SetParent(this);
    control->SetBounds(left, top, width, height);
    control->TabOrder = tab_order;
    return control;
  }

  TEdit* Edit;
  TCheckBox* Check;
  TCheckBox* Check2;
  TButton* Button;
  TPanel* Panel;
  int changes = 0;
  int clicks = 0;
};

using fltk_test::Click;
using fltk_test::Key;
using fltk_test::WindowTitled;

using Rgb = std::array<int, 3>;

Rgb PixelAt(Fl_Window* window, int x, int y) {
  window->make_current();
  uchar* p = fl_read_image(nullptr, x, y, 1, 1);
  Rgb rgb{p[0], p[1], p[2]};
  delete[] p;
  return rgb;
}

// The application on the FLTK backend, without a display of its own.
class FltkLoopTest : public ::testing::Test {
 protected:
  // Runs the loop until `done` holds. A loop that never gets there (a tick or a socket's readiness that
  // never comes) ends the test program by its watchdog, which does not rely on the loop's timers.
  template <class Done>
  void RunUntil(Done done) {
    testing_support::Watchdog watchdog(std::chrono::seconds(30),
                                       "the FLTK loop never got where the test waits");
    while (!done()) app->HandleMessage();
  }

  MonotonicClock clock;
  FltkBackend backend{clock};
  std::unique_ptr<TApplication> app = std::make_unique<TApplication>(backend, clock);
};

// The test form shown on a display.
class FltkBackendTest : public FltkLoopTest {
 protected:
  void SetUp() override {
    if (!FltkBackend::DisplayAvailable()) GTEST_SKIP() << "no display answers (run under Xvfb)";
    app->CreateForm(form);
    form->ShowForm();
    app->ProcessMessages();
    window = WindowTitled("FLTK backend test");
    ASSERT_NE(window, nullptr);
  }

  TTestForm* form = nullptr;
  Fl_Window* window = nullptr;
};

TEST_F(FltkBackendTest, TypingReachesTheEditAsMessagesAndCodeReplacesTheText) {
  auto* input = dynamic_cast<Fl_Input*>(Fl::focus());
  ASSERT_NE(input, nullptr) << "the first control in tab order has the keyboard";
  form->Edit->SetText("ab");
  app->ProcessMessages();
  EXPECT_STREQ(input->value(), "ab");

  int changes = form->changes;
  input->position(2);
  Key(window, 'c', "c");
  EXPECT_EQ(form->Edit->Text(), "ab") << "typing is a message, taken when the loop runs";
  app->ProcessMessages();
  EXPECT_EQ(form->Edit->Text(), "abc");
  EXPECT_EQ(form->changes, changes + 1);

  Key(window, 0xE9, "\xC3\xA9");  // typed as UTF-8, kept in the code page
  app->ProcessMessages();
  EXPECT_EQ(form->Edit->Text(), "abc\xE9");
  EXPECT_STREQ(input->value(), "abc\xC3\xA9");

  Key(window, FL_Left);  // the edit's own key: the cursor moves, the text stays
  app->ProcessMessages();
  EXPECT_EQ(input->position(), 3);
  EXPECT_EQ(form->Edit->Text(), "abc\xE9");

  form->Edit->SetText("\xE9t\xE9");
  app->ProcessMessages();
  EXPECT_STREQ(input->value(), "\xC3\xA9t\xC3\xA9");
}

// A fast typist: keys come in while earlier ones still wait in the queue, and the window is synced
// between two dispatches. The window must keep every key typed, and the edit end with all of them.
TEST_F(FltkBackendTest, KeysTypedBeforeTheQueueRunsAreNeitherLostNorShownTwice) {
  auto* input = dynamic_cast<Fl_Input*>(Fl::focus());
  ASSERT_NE(input, nullptr);
  int changes = form->changes;
  Key(window, 'a', "a");
  Key(window, 'b', "b");
  backend.Poll();  // the loop looks before it dispatches: the edit has none of the typing yet
  EXPECT_STREQ(input->value(), "ab") << "the keys on their way stay on the screen";
  app->HandleMessage();  // the edit takes "a"; "ab" still waits
  EXPECT_EQ(form->Edit->Text(), "a");
  backend.Poll();  // the window is synced with the edit's "a"
  EXPECT_STREQ(input->value(), "ab");
  EXPECT_EQ(input->position(), 2) << "the insertion point stays after what was typed";
  Key(window, 'c', "c");
  app->ProcessMessages();
  EXPECT_EQ(form->Edit->Text(), "abc");
  EXPECT_STREQ(input->value(), "abc");
  EXPECT_EQ(form->changes, changes + 3);

  // Code sets a text while a key is on its way: the code's text shows until the key is taken, and
  // the key (which carries the text as it was typed) then replaces it, on the screen too.
  Key(window, 'd', "d");
  form->Edit->SetText("set");
  backend.Poll();
  EXPECT_STREQ(input->value(), "set");
  app->ProcessMessages();
  EXPECT_EQ(form->Edit->Text(), "abcd");
  EXPECT_STREQ(input->value(), "abcd");
}

// A character the code page lacks becomes '?' where it was typed, and typing goes on from there.
TEST_F(FltkBackendTest, TypingACharacterTheCodePageLacksKeepsTheInsertionPoint) {
  auto* input = dynamic_cast<Fl_Input*>(Fl::focus());
  ASSERT_NE(input, nullptr);
  struct Case {
    const char* start;  // UTF-8
    int caret;          // bytes of the start text before the insertion point
    const char* typed;  // one character, UTF-8
    const char* text;   // the edit's text once that character and then "x" were typed (Windows-1252)
    size_t sel_start;   // the insertion point afterwards, in characters
  } cases[] = {
      {"j\xC3\xBCrgen", 7, "\xE5\x90\x8D", "j\xFCrgen?x", 8},  // a CJK character at the end
      {"C:\\", 3, "\xE3\x83\xB4", "C:\\?x", 5},
      {"ab", 1, "\xF0\x9F\x98\x80", "a?xb", 3},  // four bytes in UTF-8, in the middle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    form->Edit->SetText(win::Utf8ToAnsi(c.start));
    app->ProcessMessages();
    EXPECT_FALSE(form->Edit->TextLostCharacters());
    input->position(c.caret);
    Key(window, 0x1000000, c.typed);
    app->ProcessMessages();
    Key(window, 'x', "x");
    app->ProcessMessages();
    EXPECT_EQ(form->Edit->Text(), c.text) << "x follows the '?' where the character was typed";
    EXPECT_EQ(form->Edit->SelStart(), c.sel_start);
    EXPECT_EQ(input->value(), win::AnsiToUtf8(c.text));
    EXPECT_TRUE(form->Edit->TextLostCharacters()) << "the '?' stands for a character, also after the x";
  }
}

// The second click of a double click reaches only the control the first one went to: a button that
// appeared under the pointer is not pressed by it, a slower second click presses it.
TEST_F(FltkBackendTest, TheSecondClickOfADoubleClickPressesOnlyWhatTheFirstPressed) {
  // The button shows the panel, which carries a button of its own where the first check box was.
  auto* ok = new TButton(form);
  ok->SetParent(form->Panel);
  ok->SetBounds(5, 0, 75, 25);
  int ok_clicks = 0;
  ok->OnClick = [&](TObject*) { ++ok_clicks; };
  form->Button->OnClick = [this](TObject*) {
    ++form->clicks;
    form->Panel->SetBounds(5, 85, 150, 35);
    form->Panel->Show();
    form->Edit->SetFocus();
  };
  struct Case {
    int second_clicks;  // 0: a slower second click
    int ok_clicks;
  } cases[] = {{1, 0}, {2, 0}, {0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second_clicks);
    form->Panel->Hide();
    ok_clicks = 0;
    app->ProcessMessages();
    Click(window, 40, 100);
    app->ProcessMessages();
    ASSERT_TRUE(form->Panel->Visible());
    Click(window, 40, 100, c.second_clicks);
    app->ProcessMessages();
    EXPECT_EQ(ok_clicks, c.ok_clicks);
    // A second click that does nothing takes no focus either: Enter would press what has it.
    TWinControl* focused = c.ok_clicks ? static_cast<TWinControl*>(ok) : form->Edit;
    EXPECT_EQ(form->ActiveControl(), focused);
    EXPECT_EQ(Fl::focus() == dynamic_cast<Fl_Input*>(Fl::focus()), !c.ok_clicks) << "FLTK shows the same";
  }
  form->Panel->Hide();
  app->ProcessMessages();
  int clicks = form->clicks;
  Click(window, 40, 100);
  Click(window, 40, 100, 1);  // both before the loop runs: both belong to the button
  app->ProcessMessages();
  EXPECT_EQ(form->clicks, clicks + 1) << "the second found the button covered by then";
}

TEST_F(FltkBackendTest, KeysMeanWhatTheFormSays) {
  Key(window, FL_Tab);
  app->ProcessMessages();
  EXPECT_EQ(form->ActiveControl(), form->Check);
  EXPECT_EQ(dynamic_cast<Fl_Input*>(Fl::focus()), nullptr) << "FLTK's focus followed the framework's";

  Key(window, ' ', " ");
  app->ProcessMessages();
  EXPECT_TRUE(form->Check->Checked()) << "Space toggles the check box once";

  Key(window, FL_Tab, "", FL_SHIFT);
  app->ProcessMessages();
  EXPECT_EQ(form->ActiveControl(), form->Edit);
  EXPECT_NE(dynamic_cast<Fl_Input*>(Fl::focus()), nullptr);

  Key(window, FL_Escape);  // no cancel button: nothing happens, and FLTK closes nothing
  app->ProcessMessages();
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(window->shown());

  form->Button->SetFocus();
  Key(window, FL_Enter);
  app->ProcessMessages();
  EXPECT_EQ(form->clicks, 1);

  form->Button->Cancel = true;
  Key(window, FL_Escape);
  app->ProcessMessages();
  EXPECT_EQ(form->clicks, 2);
}

TEST_F(FltkBackendTest, ClicksAreMessagesAndAPanelKeepsThemFromWhatItCovers) {
  Click(window, 40, 100);
  EXPECT_EQ(form->clicks, 0) << "a click runs no handler from inside FLTK";
  app->ProcessMessages();
  EXPECT_EQ(form->clicks, 1);

  Click(window, 20, 48);
  app->ProcessMessages();
  EXPECT_TRUE(form->Check->Checked());

  form->Panel->Show();
  app->ProcessMessages();
  Click(window, 20, 48);
  Click(window, 20, 70);
  app->ProcessMessages();
  EXPECT_TRUE(form->Check->Checked()) << "the covered check box was not reached";
  EXPECT_TRUE(form->Check2->Checked()) << "the one beside the panel still is";
}

TEST_F(FltkBackendTest, RepaintPutsTheStateOnTheScreenBeforeReturning) {
  const Rgb red{255, 0, 0}, face{192, 192, 192};
  form->Repaint();
  EXPECT_EQ(PixelAt(window, 140, 50), face);
  form->Panel->Show();
  form->Repaint();
  EXPECT_EQ(PixelAt(window, 140, 50), red);
  EXPECT_EQ(PixelAt(window, 14, 48), red) << "the panel is drawn over the check box";
  form->Panel->Hide();
  form->Repaint();
  EXPECT_EQ(PixelAt(window, 140, 50), face);
}

// The desktop knows the program by the application's title: the window's class and icon name.
TEST_F(FltkBackendTest, WindowsCarryTheApplicationTitleForTheDesktop) {
  form->HideForm();
  app->Title = "Setup";
  form->ShowForm();
  app->ProcessMessages();
  ASSERT_NE(window->xclass(), nullptr);
  EXPECT_STREQ(window->xclass(), "Setup");
  ASSERT_NE(window->iconlabel(), nullptr);
  EXPECT_STREQ(window->iconlabel(), "Setup");
  EXPECT_STREQ(window->label(), "FLTK backend test") << "the title bar keeps the form's caption";
}

TEST_F(FltkBackendTest, TheCloseBoxClosesOnlyAFormThatHasOne) {
  form->BorderIcons.SystemMenu = false;
  window->do_callback();
  app->ProcessMessages();
  EXPECT_TRUE(form->Visible());
  EXPECT_FALSE(app->Terminated());

  form->BorderIcons.SystemMenu = true;
  window->do_callback();
  app->ProcessMessages();
  EXPECT_TRUE(app->Terminated()) << "closing the main form ends the application";
}

// A box laid out for this screen fits on it: its long line is wrapped, not cut off at the screen's edge.
TEST_F(FltkBackendTest, AMessageBoxWithALongLineFitsOnTheWorkArea) {
  int x, y, work_width, h;
  Fl::screen_work_area(x, y, work_width, h, 0);
  EXPECT_EQ(backend.WorkAreaWidth(), work_width);
  std::string text = "There was an error installing Vantiro.\r\r";
  for (int i = 0; i < 8; ++i) text += "Be sure that you have closed any previous version that is running. ";
  TMessageForm box(nullptr, text, "Setup", MB_OK | MB_ICONERROR);
  EXPECT_LE(box.Width(), work_width);
  EXPECT_LE(box.Message->Left() + box.Message->Width(), box.Width());
  EXPECT_NE(box.Message->Caption(), text);
}

TEST_F(FltkBackendTest, TheErrorDisplayIsAModalWindowThatEnterAnswers) {
  app->Title = "Backend test";
  bool shown = false, answered = false;
  // The box runs its own loop; a tick inside it plays the user.
  auto* user = new TTimer(app.get());
  user->SetInterval(20);
  user->OnTimer = [&](TObject*) {
    Fl_Window* box = WindowTitled("Backend test");
    if (!box || !box->shown()) return;
    shown = true;
    EXPECT_TRUE(box->modal());
    Key(box, FL_Enter);
  };
  app->Post([&] {
    app->ShowException("Something broke");
    answered = true;
  });
  RunUntil([&] { return answered; });
  delete user;
  EXPECT_TRUE(shown);
  Fl_Window* box = WindowTitled("Backend test");
  EXPECT_TRUE(box == nullptr || !box->shown());
}

// A control class of another module, and one nobody gave a widget.
class TProbe : public TControl {
 public:
  using TControl::TControl;
};
class TUnknown : public TWinControl {
 public:
  using TWinControl::TWinControl;
};

struct ProbeWidget : Fl_Widget {
  ProbeWidget() : Fl_Widget(0, 0, 0, 0) {}
  void draw() override {}
};
Fl_Widget* made_probe = nullptr;

// Every widget in the shown windows, groups' children included, in no particular order.
std::multiset<Fl_Widget*> AllWidgets() {
  std::multiset<Fl_Widget*> found;
  std::function<void(Fl_Widget*)> collect = [&](Fl_Widget* w) {
    found.insert(w);
    if (Fl_Group* g = w->as_group())
      for (int i = 0; i < g->children(); ++i) collect(g->child(i));
  };
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) collect(w);
  return found;
}

TEST_F(FltkBackendTest, RegisteredClassesGetWidgetsAtTheirLayoutPlaceAndUnknownOnesNone) {
  FltkControlClass probe_class;
  probe_class.create = [](TControl&) -> Fl_Widget* { return made_probe = new ProbeWidget; };
  backend.ControlClasses().Register<TProbe>(probe_class);

  form->Panel->SetBounds(15, 74, 200, 60);
  form->Panel->Show();
  form->Repaint();
  std::multiset<Fl_Widget*> before = AllWidgets();
  auto* probe = new TProbe(form);
  probe->SetParent(form->Panel);
  probe->SetBounds(55, 6, 20, 10);
  auto* unknown = new TUnknown(form);
  unknown->SetParent(form);
  unknown->SetBounds(16, 16, 0, 0);
  auto* orphan = new TCheckBox(form);  // on a control without a widget: drawn nowhere, no harm
  orphan->SetParent(unknown);
  orphan->SetBounds(0, 0, 100, 17);
  orphan->SetCaption("Orphan");
  form->Repaint();
  app->ProcessMessages();

  ASSERT_NE(made_probe, nullptr);
  // The probe's is the one new widget: neither the unknown class nor the check box on it got one.
  std::multiset<Fl_Widget*> expected = before;
  expected.insert(made_probe);
  EXPECT_EQ(AllWidgets(), expected);
  EXPECT_EQ(made_probe->x(), 70) << "window coordinates: the panel's left plus the control's";
  EXPECT_EQ(made_probe->y(), 80);
  EXPECT_EQ(made_probe->w(), 20);
  EXPECT_EQ(made_probe->h(), 10);
  EXPECT_EQ(made_probe->window(), window);

  form->Panel->SetBounds(20, 70, 200, 60);
  app->ProcessMessages();
  EXPECT_EQ(made_probe->x(), 75);
  EXPECT_EQ(made_probe->y(), 76);

  delete probe;  // its widget goes with it
  delete unknown;
  made_probe = nullptr;
  form->Repaint();
  app->ProcessMessages();
}

TEST_F(FltkLoopTest, TimersTickWhileTheLoopWaitsInFltk) {
  int ticks = 0;
  auto* timer = new TTimer(app.get());
  timer->SetInterval(10);
  timer->OnTimer = [&ticks](TObject*) { ++ticks; };
  RunUntil([&] { return ticks >= 3; });
  delete timer;
}

TEST_F(FltkLoopTest, SocketReadinessArrivesOnceThroughFltksLoop) {
  win::WSADATA data;
  ASSERT_EQ(win::WSAStartup(win::MAKEWORD(1, 1), &data), 0);
  struct Case {
    bool listening;
    int error;  // what the socket says once ready
  } cases[] = {{true, 0}, {false, win::WSAECONNREFUSED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listening ? "server listening" : "connection refused");
    testing_support::LoopbackServer server("127.0.0.1", 0, c.listening);
    win::SOCKET s = win::TcpSocket();
    ASSERT_NE(s, win::INVALID_SOCKET);
    win::Connect(s, 0x7F000001, server.port());
    int calls = 0;
    short revents = 0;
    app->WatchSocket(s, win::POLLWRNORM, [&](short r) {
      ++calls;
      revents = r;
    });
    RunUntil([&] { return calls > 0; });
    EXPECT_NE(revents, 0);
    EXPECT_EQ(win::SocketError(s), c.error);
    EXPECT_TRUE(app->SocketWatches().empty()) << "a watch is one-shot";
    app->ProcessMessages();
    EXPECT_EQ(calls, 1);
    win::closesocket(s);
  }
  win::WSACleanup();
}

}  // namespace
}  // namespace ui
