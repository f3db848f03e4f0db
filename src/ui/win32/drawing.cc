// The Win32 backend's drawing: fonts and brushes made once and kept, colours as the system takes them,
// and what the backend paints itself (panels, pictures, the directory list's entries).
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/file_controls.h"
#include "ui/win32/win32_widgets.h"

// clang-format off
#include <windows.h>
#include "win/win32/undef_windows.h"
// clang-format on

namespace ui {

NativeColor Rgb(TColor color) {
  if (color & 0x80000000u) return ::GetSysColor(static_cast<int>(color & 0xFF));
  return color & 0xFFFFFF;
}

int Win32Context::Scale(int pixels) const { return ::MulDiv(pixels, dpi, 96); }

HFONT Win32Context::FontFor(const TFont& f) {
  auto key = std::make_tuple(f.Name, f.Height, f.Bold, f.Italic, f.Underline, f.Charset);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  // Negative: the characters' height; positive: the cell's. Either is pixels of a 96-dpi layout, scaled
  // down to whole pixels: a font never grows beyond the layout's proportions, so text broken into lines
  // for its control at 96 dpi still fits (8 points: 11 pixels at 96 dpi, 16 at 144, as Windows has it).
  int magnitude = (f.Height < 0 ? -f.Height : f.Height) * dpi / 96;
  int height = f.Height < 0 ? -magnitude : magnitude;
  HFONT font = ::CreateFontA(height, 0, 0, 0, f.Bold ? FW_BOLD : FW_NORMAL, f.Italic, f.Underline, FALSE,
                             static_cast<DWORD>(f.Charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, f.Name.c_str());
  if (!font) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  fonts[key] = font;
  return font;
}

HBRUSH Win32Context::BrushFor(NativeColor color) {
  auto it = brushes.find(color);
  if (it != brushes.end()) return it->second;
  return brushes[color] = ::CreateSolidBrush(color);
}

void PaintPanel(Win32Context& context, TPanel& panel, HWND hwnd, HDC dc) {
  RECT r;
  ::GetClientRect(hwnd, &r);
  ::FillRect(dc, &r, context.BrushFor(Rgb(panel.ColorUsed())));
  if (panel.BevelOuter == bvRaised) ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  if (panel.BevelOuter == bvLowered) ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  if (panel.Caption().empty()) return;
  HGDIOBJ old = ::SelectObject(dc, context.FontFor(panel.FontUsed()));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, panel.Enabled() ? Rgb(panel.FontUsed().Color) : ::GetSysColor(COLOR_GRAYTEXT));
  ::DrawTextA(dc, panel.Caption().c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, old);
}

namespace {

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

// A folder picture 15 x 11 layout pixels with its top-left corner at (x, y); an open one shows its
// front tipped out.
void DrawFolder(Win32Context& context, HDC dc, int x, int y, bool open) {
  const COLORREF edge = RGB(128, 128, 0), fill = RGB(255, 255, 128), front = RGB(255, 255, 192);
  auto at = [&](int dx, int dy) { return POINT{x + context.Scale(dx), y + context.Scale(dy)}; };
  HPEN pen = ::CreatePen(PS_SOLID, std::max(1, context.Scale(1)), edge);
  HGDIOBJ old_pen = ::SelectObject(dc, pen);
  HGDIOBJ old_brush = ::SelectObject(dc, context.BrushFor(edge));
  POINT tab[2] = {at(1, 0), at(6, 2)};
  ::Rectangle(dc, tab[0].x, tab[0].y, tab[1].x, tab[1].y);
  ::SelectObject(dc, context.BrushFor(fill));
  POINT body[2] = {at(0, 1), at(14, 11)};
  ::Rectangle(dc, body[0].x, body[0].y, body[1].x, body[1].y);
  if (open) {
    ::SelectObject(dc, context.BrushFor(front));
    POINT tipped[4] = {at(3, 4), at(16, 4), at(13, 10), at(1, 10)};
    ::Polygon(dc, tipped, 4);
  }
  ::SelectObject(dc, old_brush);
  ::SelectObject(dc, old_pen);
  ::DeleteObject(pen);
}

}  // namespace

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

void DrawDirectoryEntry(Win32Context& context, TDirectoryListBox& list,
                        const std::vector<std::string>& entries, const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT row = item.rcItem;
  ::FillRect(dc, &row, context.BrushFor(Rgb(list.ColorUsed())));
  int index = static_cast<int>(item.itemID);
  if (index < 0 || index >= static_cast<int>(entries.size())) {
    if (item.itemState & ODS_FOCUS) ::DrawFocusRect(dc, &row);
    return;
  }
  // Down the path each entry is a step further in; the subfolders all stand one step in from the last.
  bool path = index < list.PathLevels();
  int level = path ? index : list.PathLevels();
  int row_height = row.bottom - row.top;
  int icon_x = row.left + context.Scale(2 + level * 8);
  DrawFolder(context, dc, icon_x, row.top + (row_height - context.Scale(11)) / 2, path);
  HGDIOBJ old_font = ::SelectObject(dc, context.FontFor(list.FontUsed()));
  const std::string& text = entries[static_cast<size_t>(index)];
  SIZE size{};
  ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  int text_x = icon_x + context.Scale(18);
  RECT highlight{text_x - context.Scale(2), row.top, text_x + size.cx + context.Scale(2), row.bottom};
  bool selected = (item.itemState & ODS_SELECTED) != 0;
  COLORREF color = Rgb(list.FontUsed().Color);
  if (!list.Enabled()) color = ::GetSysColor(COLOR_GRAYTEXT);
  if (selected) {
    ::FillRect(dc, &highlight, context.BrushFor(Rgb(clHighlight)));
    color = Rgb(clHighlightText);
  }
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, color);
  RECT text_box{text_x, row.top, row.right, row.bottom};
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &text_box,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (selected && (item.itemState & ODS_FOCUS)) ::DrawFocusRect(dc, &highlight);
  ::SelectObject(dc, old_font);
}

}  // namespace ui
