// The widgets of the standard controls that draw text and take clicks (labels, edits, check boxes,
// buttons), and the table of widget classes; panels (panel.cc), pictures (image.cc) and the memo
// (memo.cc) have files of their own. Each widget draws its control's state as the system draws that
// control (3D edges, classic check box, focus rectangle) and turns clicks into the application's input
// messages.
#include <algorithm>

#include "ui/application.h"
#include "ui/control_keys.h"
#include "ui/controls.h"
#include "ui/fltk/fltk_widgets.h"
#include "ui/forms.h"
#include "ui/typing_reconciler.h"
#include "win/codepage.h"

namespace ui {

namespace {

TextAlign AlignOf(TAlignment a) {
  return a == taCenter ? TextAlign::Center : a == taRightJustify ? TextAlign::Right : TextAlign::Left;
}

// ---- TLabel

class LabelWidget : public Fl_Widget {
 public:
  explicit LabelWidget(TLabel& label) : Fl_Widget(0, 0, 0, 0), label_(label) { clear_visible_focus(); }

  void draw() override {
    if (!label_.Transparent) fl_rectf(x(), y(), w(), h(), ToFlColor(label_.ColorUsed()));
    // Not cut to the label's rectangle: a label sizes itself to its text where it was designed, and the
    // stand-in font may be a pixel or two wider.
    TextBox box{x(), y(), w(), h(), AlignOf(label_.Alignment), false, label_.WordWrap};
    const TFont& font = label_.FontUsed();
    if (active_r())
      DrawText(label_.Caption(), font, ToFlColor(font.Color), box);
    else
      DrawDisabledText(label_.Caption(), font, box);
  }
  int handle(int event) override { return HandlePlainClick(*this, label_, event); }

 private:
  TLabel& label_;
};

// ---- TEdit

class EditWidget : public Fl_Input {
 public:
  explicit EditWidget(TEdit& edit) : Fl_Input(0, 0, 0, 0), edit_(edit) {
    box(FL_DOWN_BOX);
    when(FL_WHEN_CHANGED);
    callback(Typed, this);
    selection_color(ToFlColor(clHighlight));
    cursor_color(FL_BLACK);
  }

  // Brings the widget in line with the edit. While typing is on its way to the edit, the widget keeps
  // what the user sees, unless code set a new text.
  void Update() {
    const TFont& font = edit_.FontUsed();
    FlFont f = MapFont(font);
    textfont(f.face);
    textsize(f.size);
    textcolor(ToFlColor(font.Color));
    color(ToFlColor(edit_.ColorUsed()));
    readonly(edit_.ReadOnly ? 1 : 0);
    maximum_size(edit_.MaxLength > 0 ? edit_.MaxLength : 32767);

    const std::string& text = edit_.Text();
    if (!typing_.ShowControlText(text, Application && Application->PendingMessages() > 0)) return;
    std::string shown = DisplayText(text);
    if (shown != value()) {
      value(shown.c_str());
      // New text from code shows from its start, as the system's edit shows it; typing that the code
      // page changed (a character it lacks became '?') keeps the insertion point where it was typed.
      position(static_cast<int>(DisplayText(text.substr(0, std::min(edit_.SelStart(), text.size()))).size()));
    }
  }

  int handle(int event) override {
    int result = Fl_Input::handle(event);
    if (event == FL_FOCUS && result) {
      // Focus from the keyboard or from code selects the whole text; a click places the cursor.
      if (Fl::event() != FL_PUSH) position(size(), 0);
      PostFocus(edit_);
    }
    return result;
  }

 private:
  static void Typed(Fl_Widget*, void* data) {
    auto* self = static_cast<EditWidget*>(data);
    std::string typed = self->value();
    bool lost = false;
    std::string text = win::Utf8ToAnsi(typed, &lost);
    size_t caret = win::Utf8ToAnsi(typed.substr(0, static_cast<size_t>(self->position()))).size();
    self->typing_.Typed(text);
    if (Application) Application->InputText(&self->edit_, text, caret, lost);
  }

  TEdit& edit_;
  TypingReconciler typing_;
};

// ---- TCheckBox

class CheckBoxWidget : public Fl_Widget {
 public:
  explicit CheckBoxWidget(TCheckBox& box) : Fl_Widget(0, 0, 0, 0), box_(box) {}

  void draw() override {
    // Always on a background of its own colour: text drawn twice over itself would thicken.
    fl_rectf(x(), y(), w(), h(), ToFlColor(box_.ColorUsed()));
    fl_push_clip(x(), y(), w(), h());
    int bx = x(), by = y() + (h() - kBox) / 2;
    DrawSunkenFrame(bx, by, kBox, kBox);
    fl_rectf(bx + 2, by + 2, kBox - 4, kBox - 4, pressed_ || !active_r() ? kFace : FL_WHITE);
    if (box_.Checked()) {
      // The classic tick: seven columns three pixels tall.
      static const int kTop[7] = {2, 3, 4, 3, 2, 1, 0};
      fl_color(active_r() ? FL_BLACK : kShadow);
      for (int i = 0; i < 7; ++i) fl_yxline(bx + 3 + i, by + 3 + kTop[i], by + 5 + kTop[i]);
    }
    const TFont& font = box_.FontUsed();
    TextBox text{x() + kTextLeft, y(), w() - kTextLeft, h(), TextAlign::Left, true, false};
    if (active_r())
      DrawText(box_.Caption(), font, ToFlColor(font.Color), text);
    else
      DrawDisabledText(box_.Caption(), font, text);
    if (Fl::focus() == this) {
      UseFont(font);
      int width = LineWidth(DisplayText(box_.Caption()));
      int top = y() + (h() - fl_height()) / 2;
      DrawFocusRect(x() + kTextLeft - 2, top - 1, width + 4, fl_height() + 2);
    }
    fl_pop_clip();
  }

  int handle(int event) override {
    switch (event) {
      case FL_PUSH:
        TakeFocusOnClick(*this);
        pressed_ = true;
        redraw();
        return 1;
      case FL_DRAG:
        if (pressed_ != (Fl::event_inside(this) != 0)) {
          pressed_ = !pressed_;
          redraw();
        }
        return 1;
      case FL_RELEASE:
        if (pressed_) {
          pressed_ = false;
          redraw();
          PostClick(box_);  // the framework toggles it
        }
        return 1;
      default:
        return HandleFocusChange(*this, box_, event);
    }
  }

 private:
  static constexpr int kBox = 13;
  static constexpr int kTextLeft = 17;
  TCheckBox& box_;
  bool pressed_ = false;  // held down with the mouse inside
};

// ---- TButton, TBitBtn

class ButtonWidget : public Fl_Button {
 public:
  explicit ButtonWidget(TButton& button) : Fl_Button(0, 0, 0, 0), button_(button) {
    clear_flag(SHORTCUT_LABEL);
    when(FL_WHEN_RELEASE);
    callback(Pressed, this);
  }

  void draw() override {
    int X = x(), Y = y(), W = w(), H = h();
    bool focused = Fl::focus() == this;
    bool down = value() != 0;
    fl_rectf(X, Y, W, H, kFace);
    if (focused || button_.Default) {
      // The button Enter would press wears a black frame.
      fl_color(FL_BLACK);
      fl_rect(X, Y, W, H);
      X += 1, Y += 1, W -= 2, H -= 2;
    }
    if (down) {
      fl_color(kShadow);
      fl_rect(X, Y, W, H);
    } else {
      DrawEdge(X, Y, W, H, FL_WHITE, FL_BLACK);
      DrawEdge(X + 1, Y + 1, W - 2, H - 2, kLight, kShadow);
    }
    fl_push_clip(X + 2, Y + 2, W - 4, H - 4);
    int shift = down ? 1 : 0;
    TextBox text{X + 2 + shift, Y + shift, W - 4, H, TextAlign::Center, true, false};
    const TFont& font = button_.FontUsed();
    if (active_r())
      DrawText(button_.Caption(), font, ToFlColor(font.Color), text);
    else
      DrawDisabledText(button_.Caption(), font, text);
    fl_pop_clip();
    if (focused) DrawFocusRect(X + 3, Y + 3, W - 6, H - 6);
  }

  int handle(int event) override {
    int result = Fl_Button::handle(event);
    if (event == FL_FOCUS && result) PostFocus(button_);
    return result;
  }

 private:
  static void Pressed(Fl_Widget*, void* data) { PostClick(static_cast<ButtonWidget*>(data)->button_); }
  TButton& button_;
};

}  // namespace

void RegisterStandardControlClasses(FltkControlClassTable& classes) {
  classes.Register<TLabel>(SimpleControlClass<LabelWidget, TLabel>());
  classes.Register<TEdit>(UpdatingControlClass<EditWidget, TEdit>(EditKeepsKey));
  classes.Register<TCheckBox>(SimpleControlClass<CheckBoxWidget, TCheckBox>());
  classes.Register<TButton>(SimpleControlClass<ButtonWidget, TButton>());
  classes.Register<TPanel>(PanelControlClass());
  classes.Register<TImage>(ImageControlClass());
  classes.Register<TMemo>(MemoControlClass());
}

}  // namespace ui
