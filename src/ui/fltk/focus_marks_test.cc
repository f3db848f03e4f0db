// What the keyboard's moves leave on the screen, on a real display (skipped when none answers): only
// what the moves damaged is drawn again (no repaint of the window is asked for), as between two keys a
// person presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fltk_test_input.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/fltk/fltk_backend.h"
#include "ui/fltk/fltk_widgets.h"
#include "ui/forms.h"

namespace ui {
namespace {

// A white panel holding an e-mail field and a button, as the sign-up panel does, and a read-only memo.
class TMarksForm : public TForm {
 public:
  explicit TMarksForm(TComponent* owner) : TForm(owner) {
    Name = "MarksForm";
    SetCaption("Focus marks test");
    SetBounds(0, 0, 320, 240);
    Position = poScreenCenter;
    Panel = Add<TPanel>(this, 10, 10, 280, 90, 0);
    Panel->BevelOuter = bvNone;
    Panel->SetColor(clWhite);
    Ok = Add<TButton>(Panel, 20, 55, 64, 25, 0);
    Ok->SetCaption("OK");
    Edit = Add<TEdit>(Panel, 20, 20, 167, 21, 1);
    Edit->SetText("someone@example.org");
    Memo = Add<TMemo>(this, 10, 110, 280, 100, 1);
    Memo->ReadOnly = true;
    Memo->SetLinesText("The first line of the text.\nThe second line.\nA third.");
  }

  template <class T>
  T* Add(TWinControl* parent, int left, int top, int width, int height, int tab_order) {
    T* control = new T(this);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    control->TabOrder = tab_order;
    return control;
  }

  TPanel* Panel;
  TButton* Ok;
  TEdit* Edit;
  TMemo* Memo;
};

// The window's pixels in a rectangle of its client area, as the display shows them, red green blue.
std::vector<unsigned char> Pixels(Fl_Window* window, int x, int y, int w, int h) {
  Fl::flush();
  window->make_current();
  uchar* p = fl_read_image(nullptr, x, y, w, h);
  std::vector<unsigned char> pixels(p, p + 3 * w * h);
  delete[] p;
  return pixels;
}
bool AllWhite(const std::vector<unsigned char>& pixels) {
  for (unsigned char c : pixels)
    if (c != 255) return false;
  return true;
}
bool SomeDark(const std::vector<unsigned char>& pixels) {
  for (unsigned char c : pixels)
    if (c < 100) return true;
  return false;
}

class FocusMarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FltkBackend::DisplayAvailable()) GTEST_SKIP() << "no display answers (run under Xvfb)";
    app.CreateForm(form);
    form->ShowForm();
    app.ProcessMessages();
    window = fltk_test::WindowTitled("Focus marks test");
    ASSERT_NE(window, nullptr);
    form->Repaint();  // drawn whole once; from here on only what the keys damage is drawn
  }
  // Tab or Shift+Tab, as the display delivers it, and what the framework makes of it.
  void Tab(int state = 0) {
    fltk_test::Key(window, FL_Tab, "\t", state);
    app.ProcessMessages();
  }

  MonotonicClock clock;
  FltkBackend backend{clock};
  TApplication app{backend, clock};
  TMarksForm* form = nullptr;
  Fl_Window* window = nullptr;
};

// The field's frame (its left edge, in the panel's coordinates 20..21) and its text stay when the focus
// goes to the button beside it on the same panel, and when it comes back.
TEST_F(FocusMarksTest, AFieldOnAPanelKeepsItsFrameAndTextWhenTheFocusLeavesIt) {
  form->Edit->SetFocus();
  app.ProcessMessages();
  const int left = 10 + 20, top = 10 + 20;
  auto frame = [&] { return Pixels(window, left, top + 4, 1, 12); };
  auto text = [&] { return Pixels(window, left + 4, top + 4, 120, 13); };
  ASSERT_FALSE(AllWhite(frame()));
  ASSERT_TRUE(SomeDark(text()));
  for (int state : {FL_SHIFT, 0}) {  // to OK, then back to the field
    Tab(state);
    EXPECT_FALSE(AllWhite(frame())) << "the field lost its frame; focus on " << form->ActiveControl()->Name;
    EXPECT_TRUE(SomeDark(text())) << "the field lost its text; focus on " << form->ActiveControl()->Name;
  }
}

// The read-only memo shows a mark while it has the focus, and only then.
TEST_F(FocusMarksTest, AFocusedReadOnlyMemoShowsItHasTheFocus) {
  form->Ok->SetFocus();
  app.ProcessMessages();
  auto memo = [&] { return Pixels(window, 12, 112, 260, 96); };
  const std::vector<unsigned char> unfocused = memo();
  Tab();  // OK, the field, then the memo
  Tab();
  ASSERT_EQ(form->ActiveControl(), form->Memo);
  EXPECT_TRUE(memo() != unfocused) << "the focused memo looks as it did without the focus";
  Tab();
  ASSERT_NE(form->ActiveControl(), form->Memo);
  EXPECT_TRUE(memo() == unfocused) << "the mark stays after the focus left";
}

}  // namespace
}  // namespace ui
