// The read-only memo: the control's lines in a text display, wrapped or not, with its scroll bars. Keys
// that belong to the memo scroll it; focused, it shows the caret at the top line in view.
#include <algorithm>
#include <string>

#include "ui/control_keys.h"
#include "ui/controls.h"
#include "ui/fltk/fltk_widgets.h"

namespace ui {

namespace {

class MemoWidget : public Fl_Text_Display {
 public:
  explicit MemoWidget(TMemo& memo) : Fl_Text_Display(0, 0, 0, 0), memo_(memo) {
    end();
    buffer(&buffer_);
    box(FL_DOWN_BOX);
    show_cursor(0);
    cursor_style(SIMPLE_CURSOR);
    cursor_color(FL_BLACK);
  }
  ~MemoWidget() override { buffer(nullptr); }

  void Update() {
    const TFont& font = memo_.FontUsed();
    FlFont f = MapFont(font);
    textcolor(ToFlColor(font.Color));
    color(ToFlColor(memo_.ColorUsed()));
    // Lines are laid out again only when what they depend on changed.
    int scrollbar = memo_.ScrollBars == ssNone ? 0 : 16;
    int wrap = memo_.WordWrap ? WRAP_AT_BOUNDS : WRAP_NONE;
    if (f.face != textfont() || f.size != textsize() || scrollbar != scrollbar_width() || wrap != wrap_) {
      textfont(f.face);
      textsize(f.size);
      scrollbar_width(scrollbar);
      scrollbar_align(memo_.ScrollBars == ssHorizontal ? FL_ALIGN_BOTTOM : FL_ALIGN_RIGHT);
      wrap_ = wrap;
      wrap_mode(wrap, 0);
      resize(x(), y(), w(), h());
    }
    std::string text;
    const auto& lines = memo_.Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) text += '\n';
      text += DisplayText(lines[i]);
    }
    if (text != shown_) {
      shown_ = text;
      buffer_.text(text.c_str());
    }
  }

  int handle(int event) override {
    switch (event) {
      case FL_FOCUS:
        PostFocus(memo_);
        // Focused, it shows the caret, as the system's read-only edit does: at the top line in view.
        insert_position(mFirstChar);
        show_cursor(1);
        return 1;
      case FL_UNFOCUS:
        show_cursor(0);
        return 1;
      case FL_KEYBOARD: {
        // Read-only: the keys that belong to the memo scroll it.
        int page = std::max(1, mNVisibleLines - 1);
        int top = mTopLineNum;
        switch (Fl::event_key()) {
          case FL_Up:
            top -= 1;
            break;
          case FL_Down:
            top += 1;
            break;
          case FL_Page_Up:
            top -= page;
            break;
          case FL_Page_Down:
            top += page;
            break;
          case FL_Home:
            top = 1;
            break;
          case FL_End:
            top = std::max(1, count_lines(0, buffer_.length(), true) - mNVisibleLines + 2);
            break;
          default:
            return Fl_Text_Display::handle(event);
        }
        scroll(std::max(1, top), 0);
        insert_position(mFirstChar);  // the caret stays in view
        return 1;
      }
      default:
        return Fl_Text_Display::handle(event);
    }
  }

 private:
  TMemo& memo_;
  Fl_Text_Buffer buffer_;
  std::string shown_;
  int wrap_ = -1;
};

}  // namespace

FltkControlClass MemoControlClass() { return UpdatingControlClass<MemoWidget, TMemo>(MemoKeepsKey); }

}  // namespace ui
