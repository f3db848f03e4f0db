// Pictures: the control's PNG bytes read into an image when they change, or a stock icon drawn as the
// system draws it (error, warning, information). A picture that cannot be read shows as nothing.
#include <memory>
#include <string_view>

#include "ui/controls.h"
#include "ui/fltk/fltk_widgets.h"

namespace ui {

namespace {

void DrawStockIcon(StockIcon kind, int x, int y) {
  switch (kind) {
    case StockIcon::Error:
      fl_color(fl_rgb_color(255, 0, 0));
      fl_pie(x, y, 32, 32, 0, 360);
      fl_color(FL_WHITE);
      fl_line_style(FL_SOLID | FL_CAP_ROUND, 4);
      fl_line(x + 10, y + 10, x + 21, y + 21);
      fl_line(x + 21, y + 10, x + 10, y + 21);
      fl_line_style(0);
      break;
    case StockIcon::Warning:
      fl_color(fl_rgb_color(255, 255, 0));
      fl_polygon(x + 16, y + 1, x + 31, y + 29, x + 1, y + 29);
      fl_color(FL_BLACK);
      fl_loop(x + 16, y + 1, x + 31, y + 29, x + 1, y + 29);
      fl_rectf(x + 15, y + 9, 3, 12);
      fl_rectf(x + 15, y + 23, 3, 3);
      break;
    case StockIcon::Information:
      fl_color(fl_rgb_color(0, 0, 255));
      fl_pie(x, y, 32, 32, 0, 360);
      fl_color(FL_WHITE);
      fl_rectf(x + 14, y + 7, 4, 4);
      fl_rectf(x + 14, y + 13, 4, 12);
      fl_rectf(x + 12, y + 13, 2, 2);
      fl_rectf(x + 12, y + 23, 8, 2);
      break;
    case StockIcon::None:
      break;
  }
}

class ImageWidget : public Fl_Widget {
 public:
  explicit ImageWidget(TImage& image) : Fl_Widget(0, 0, 0, 0), image_(image) { clear_visible_focus(); }

  void Update() {
    std::string_view data = image_.PictureData();
    if (data.data() == source_.data() && data.size() == source_.size()) return;
    source_ = data;
    picture_.reset();
    if (data.empty()) return;
    auto png = std::make_unique<Fl_PNG_Image>(image_.PictureName().c_str(),
                                              reinterpret_cast<const unsigned char*>(data.data()),
                                              static_cast<int>(data.size()));
    // A picture that cannot be read shows as nothing, as an empty picture would.
    if (png->fail() == 0 && png->w() > 0 && png->h() > 0) picture_ = std::move(png);
  }

  void draw() override {
    fl_push_clip(x(), y(), w(), h());
    if (picture_)
      picture_->draw(x(), y());
    else
      DrawStockIcon(image_.Stock, x(), y());
    fl_pop_clip();
  }
  int handle(int event) override { return HandlePlainClick(*this, image_, event); }

 private:
  TImage& image_;
  std::string_view source_;  // the bytes `picture_` was read from
  std::unique_ptr<Fl_RGB_Image> picture_;
};

}  // namespace

FltkControlClass ImageControlClass() { return UpdatingControlClass<ImageWidget, TImage>(); }

}  // namespace ui
