// Panels: a group that holds the widgets of the panel's controls, painted with the panel's colour,
// bevel and caption. What no child takes stops at the panel: a click where no child lies is the panel's.
#include "ui/controls.h"
#include "ui/fltk/fltk_widgets.h"

namespace ui {

namespace {

class PanelWidget : public Fl_Group {
 public:
  explicit PanelWidget(TPanel& panel) : Fl_Group(0, 0, 0, 0), panel_(panel) {
    end();
    resizable(nullptr);
    clip_children(1);
    clear_visible_focus();
  }

  void draw() override {
    fl_rectf(x(), y(), w(), h(), ToFlColor(panel_.ColorUsed()));
    if (panel_.BevelOuter == bvRaised) DrawEdge(x(), y(), w(), h(), FL_WHITE, kShadow);
    if (panel_.BevelOuter == bvLowered) DrawEdge(x(), y(), w(), h(), kShadow, FL_WHITE);
    if (!panel_.Caption().empty()) {
      fl_push_clip(x(), y(), w(), h());
      TextBox text{x(), y(), w(), h(), TextAlign::Center, true, false};
      const TFont& font = panel_.FontUsed();
      if (active_r())
        DrawText(panel_.Caption(), font, ToFlColor(font.Color), text);
      else
        DrawDisabledText(panel_.Caption(), font, text);
      fl_pop_clip();
    }
    // The face is painted whole, so every child is drawn again over it, not only those that changed:
    // when Tab left the e-mail field only the button taking the focus was drawn, and the face painted
    // over the field left it without frame or text until the window was drawn again.
    fl_push_clip(x(), y(), w(), h());
    for (int i = 0; i < children(); ++i) draw_child(*child(i));
    fl_pop_clip();
  }

  int handle(int event) override {
    if (int result = Fl_Group::handle(event)) return result;
    // What no child takes stops here: the controls the panel lies over are out of the mouse's reach.
    switch (event) {
      case FL_PUSH:
      case FL_DRAG:
      case FL_MOUSEWHEEL:
        return 1;
      case FL_RELEASE:
        if (Fl::event_inside(this)) PostClick(panel_);
        return 1;
      default:
        return 0;
    }
  }

 private:
  TPanel& panel_;
};

}  // namespace

FltkControlClass PanelControlClass() { return SimpleControlClass<PanelWidget, TPanel>(/*container=*/true); }

}  // namespace ui
