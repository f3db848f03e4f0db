// box_text_shown TITLE: whether every character of the text of the system message box titled TITLE is
// shown. Each line the box shows (its text broken at line breaks and wrapped to the text control's
// width, as measured in the message font) is drawn off screen, and where its ink ends is compared with
// the control's width. Prints the lines; exit 0 when all fit, 1 when one is cut off, 2 when no box.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "ui/word_wrap.h"

namespace {

struct Found {
  const char* title;
  HWND box;
};

BOOL CALLBACK FindBox(HWND hwnd, LPARAM param) {
  auto* found = reinterpret_cast<Found*>(param);
  char name[16] = {};
  char title[256] = {};
  ::GetClassNameA(hwnd, name, sizeof name);
  ::GetWindowTextA(hwnd, title, sizeof title);
  if (lstrcmpA(name, "#32770") != 0 || lstrcmpA(title, found->title) != 0 || !::IsWindowVisible(hwnd))
    return TRUE;
  found->box = hwnd;
  return FALSE;
}

// Where the ink of `line` ends, drawn in `font` on white.
int InkWidth(HFONT font, std::string_view line, int room) {
  const int width = room * 2 + 64;
  const int height = 64;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ::SelectObject(dc, bitmap);
  ::SelectObject(dc, font);
  ::RECT all{0, 0, width, height};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::SetBkMode(dc, TRANSPARENT);
  ::TextOutA(dc, 0, 0, line.data(), static_cast<int>(line.size()));
  ::GdiFlush();
  int ink = 0;
  const auto* pixels = static_cast<const DWORD*>(bits);
  for (int y = 0; y < height; ++y)
    for (int x = width - 1; x >= ink; --x)
      if ((pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF) {
        ink = x + 1;
        break;
      }
  ::DeleteDC(dc);
  ::DeleteObject(bitmap);
  return ink;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Found found{argv[1], nullptr};
  ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&found));
  HWND text = found.box ? ::GetDlgItem(found.box, 0xFFFF) : nullptr;
  if (!text) {
    std::printf("no message box titled \"%s\" with a text\n", argv[1]);
    return 2;
  }
  std::string content(static_cast<size_t>(::GetWindowTextLengthA(text)) + 1, '\0');
  content.resize(
      static_cast<size_t>(::GetWindowTextA(text, content.data(), static_cast<int>(content.size()))));
  ::RECT client{};
  ::GetClientRect(text, &client);

  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = ::CreateFontIndirectA(&metrics.lfMessageFont);
  HDC screen = ::GetDC(nullptr);
  ::SelectObject(screen, font);
  auto width = [screen](std::string_view piece) {
    SIZE size{};
    ::GetTextExtentPoint32A(screen, piece.data(), static_cast<int>(piece.size()), &size);
    return static_cast<int>(size.cx);
  };
  int cut = 0;
  for (const std::string& line : ui::WrapText(content, client.right, width)) {
    const int ink = InkWidth(font, line, client.right);
    const bool fits = ink <= client.right;
    cut += !fits;
    std::printf("%s %4d of %4ld: %s\n", fits ? "shown" : "CUT  ", ink, client.right, line.c_str());
  }
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(font);
  return cut ? 1 : 0;
}
