// The Win32 backend's drawing tools: fonts and brushes made once and kept, colours as the system takes
// them. What each class paints is beside its hooks.
#include <tuple>

#include "ui/win32/win32_widgets.h"

#include "win/win32/windows_api.h"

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

}  // namespace ui
