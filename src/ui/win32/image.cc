// Pictures: a window of the backend's own class that paints the control's picture (decoded on its first
// paint) or the system icon it names, over its parent's colour, and lets clicks through unless the
// picture has a click handler.
#include <algorithm>
#include <numeric>

#include "ui/controls.h"
#include "ui/win32/backend_state.h"

namespace ui {

namespace {

// What the backend keeps for a picture: the picture decoded (on its first paint) from the bytes and over
// the colour it names.
struct ImagePeer : Win32Peer {
  ~ImagePeer() override {
    if (picture.bitmap) ::DeleteObject(picture.bitmap);
  }
  DecodedPicture picture;
};

// A picture drawn at dpi / 96 times its size, as sharp as the text beside it. By a whole factor each
// pixel becomes a square of pixels. Between whole factors (1.5 at 144 dpi) a pixel cannot cover whole
// screen pixels: the picture is blown up by a whole factor (3) and halved with averaging (by 2), so each
// screen pixel shows the share of the picture it covers: strokes keep their widths and only their
// edges blend, where a smoothed stretch blurs everything and a plain one doubles every other column.
void DrawScaled(const Win32Context& context, HDC dc, HDC picture, int w, int h) {
  int common = std::gcd(context.dpi, 96), up = context.dpi / common, down = 96 / common;
  ::SetBrushOrgEx(dc, 0, 0, nullptr);
  if (down == 1 || up > 8) {
    ::SetStretchBltMode(dc, down == 1 ? COLORONCOLOR : HALFTONE);
    ::StretchBlt(dc, 0, 0, context.Scale(w), context.Scale(h), picture, 0, 0, w, h, SRCCOPY);
    return;
  }
  HDC large = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, w * up, h * up);
  HGDIOBJ old = ::SelectObject(large, bitmap);
  ::SetStretchBltMode(large, COLORONCOLOR);
  ::StretchBlt(large, 0, 0, w * up, h * up, picture, 0, 0, w, h, SRCCOPY);
  ::SetStretchBltMode(dc, HALFTONE);
  ::StretchBlt(dc, 0, 0, w * up / down, h * up / down, large, 0, 0, w * up, h * up, SRCCOPY);
  ::SelectObject(large, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(large);
}

// The picture at its own size in layout pixels from the top-left corner, cut to the control, or the
// system icon it names, over its parent's colour.
void PaintPicture(Win32Context& context, TImage& image, DecodedPicture& picture, HWND hwnd, HDC dc) {
  RECT r;
  ::GetClientRect(hwnd, &r);
  TColor behind = image.Parent() ? image.Parent()->ColorUsed() : clBtnFace;
  ::FillRect(dc, &r, context.BrushFor(Rgb(behind)));
  // The picture is decoded when it is first painted, not when its window is made: loading GDI+ and
  // decoding cost as much as the rest of the start-up, and the first form shown need not wait for a
  // picture on a form behind it.
  context.pictures->Update(picture, image.PictureData(), Rgb(behind));
  if (picture.bitmap) {
    // Drawn at its own size (in layout pixels) from the top-left corner, cut to the control.
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, picture.bitmap);
    if (context.dpi == 96) {
      ::BitBlt(dc, 0, 0, picture.width, picture.height, memory, 0, 0, SRCCOPY);
    } else {
      DrawScaled(context, dc, memory, picture.width, picture.height);
    }
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    return;
  }
  LPCSTR stock = nullptr;
  switch (image.Stock) {
    case StockIcon::Error:
      stock = IDI_ERROR;
      break;
    case StockIcon::Warning:
      stock = IDI_WARNING;
      break;
    case StockIcon::Information:
      stock = IDI_INFORMATION;
      break;
    case StockIcon::None:
      break;
  }
  if (stock)
    ::DrawIconEx(dc, 0, 0, ::LoadIconA(nullptr, stock), context.Scale(32), context.Scale(32), 0, nullptr,
                 DI_NORMAL);
}

}  // namespace

Win32ControlClass ImageClass() {
  Win32ControlClass c = WindowClass<ImagePeer>({kImageWindowClass});
  c.paint = [](Win32Context& context, Win32Peer& p, HDC dc) {
    PaintPicture(context, static_cast<TImage&>(*p.control), static_cast<ImagePeer&>(p).picture, p.hwnd, dc);
  };
  c.add_to_look = [](TControl& control, RepaintKey& look) {
    auto& image = static_cast<TImage&>(control);
    look.stock = static_cast<int>(image.Stock);
    look.picture = image.PictureData().data();
  };
  c.takes_font = false;
  return c;
}

LRESULT CALLBACK ImageProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = Win32Backend::State::instance;
  Win32Peer* p = state ? state->PeerOfWindow(hwnd) : nullptr;
  if (!p) return ::DefWindowProcA(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_NCHITTEST:
      // Without a click handler the picture lets clicks through to what lies below it.
      if (!p->control->OnClick) return HTTRANSPARENT;
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      if (p->control_class && p->control_class->paint) p->control_class->paint(*state, *p, dc);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONUP:
      if (Application) Application->InputClick(p->control, state->SecondOfDouble());
      return 0;
    default:
      break;
  }
  return ::DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace ui
