// The picture decoder: GDI+, loaded on the first picture rather than imported, reads the pictures'
// bytes (PNG) into bitmaps over the colour behind them.
#include <algorithm>
#include <string_view>

#include "ui/win32/win32_widgets.h"

// clang-format off
#include <windows.h>
#include <objidl.h>
namespace Gdiplus { using std::min; using std::max; }  // its headers expect the macros NOMINMAX removes
#include <gdiplus.h>
#include "win/win32/undef_windows.h"
// clang-format on

namespace ui {

// Keeps gdiplus.dll, its startup token and the functions found in it by name; Start loads and
// starts it once, Decode calls through the pointers, and the destructor undoes Start.
struct PictureDecoder::GdiPlus {
  using Startup = decltype(&Gdiplus::GdiplusStartup);
  using Shutdown = decltype(&Gdiplus::GdiplusShutdown);
  using FromStream = decltype(&Gdiplus::DllExports::GdipCreateBitmapFromStream);
  using Width = decltype(&Gdiplus::DllExports::GdipGetImageWidth);
  using Height = decltype(&Gdiplus::DllExports::GdipGetImageHeight);
  using ToBitmap = decltype(&Gdiplus::DllExports::GdipCreateHBITMAPFromBitmap);
  using Dispose = decltype(&Gdiplus::DllExports::GdipDisposeImage);

  HMODULE module = nullptr;
  ULONG_PTR token = 0;
  Shutdown shutdown = nullptr;
  FromStream from_stream = nullptr;
  Width width = nullptr;
  Height height = nullptr;
  ToBitmap to_bitmap = nullptr;
  Dispose dispose = nullptr;

  template <class F>
  void Find(F& f, const char* name) {
    f = reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
  }
  bool Start() {
    // A non-zero token means GDI+ has started, so each later call returns at once.
    if (token) return true;
    if (!module) module = ::LoadLibraryA("gdiplus.dll");
    if (!module) return false;
    Startup startup = nullptr;
    Find(startup, "GdiplusStartup");
    Find(shutdown, "GdiplusShutdown");
    Find(from_stream, "GdipCreateBitmapFromStream");
    Find(width, "GdipGetImageWidth");
    Find(height, "GdipGetImageHeight");
    Find(to_bitmap, "GdipCreateHBITMAPFromBitmap");
    Find(dispose, "GdipDisposeImage");
    // If any export is missing, the token stays 0 and the module stays loaded, so the next Start
    // looks the functions up again.
    if (!startup || !shutdown || !from_stream || !width || !height || !to_bitmap || !dispose) return false;
    Gdiplus::GdiplusStartupInput input;
    // A failed startup leaves the token 0, so the destructor never calls shutdown for it.
    if (startup(&token, &input, nullptr) != Gdiplus::Ok) token = 0;
    return token != 0;
  }
  ~GdiPlus() {
    if (token) shutdown(token);
    if (module) ::FreeLibrary(module);
  }

  // Decodes a PNG (or any picture GDI+ reads) into a bitmap, transparent parts on `background`.
  HBITMAP Decode(std::string_view bytes, COLORREF background, int& picture_width, int& picture_height) {
    // The bytes are copied into movable global memory, which CreateStreamOnHGlobal can wrap.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory) return nullptr;
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(::GlobalLock(memory)));
    ::GlobalUnlock(memory);
    IStream* stream = nullptr;
    // With TRUE the stream frees the memory when released; only when no stream was made is it
    // freed here.
    if (::CreateStreamOnHGlobal(memory, TRUE, &stream) != S_OK) {
      ::GlobalFree(memory);
      return nullptr;
    }
    Gdiplus::GpBitmap* picture = nullptr;
    HBITMAP bitmap = nullptr;
    if (from_stream(stream, &picture) == Gdiplus::Ok) {
      UINT w = 0, h = 0;
      width(picture, &w);
      height(picture, &h);
      // COLORREF keeps red in its low byte, ARGB in bits 16 to 23: RGB(240, 230, 220) becomes
      // 0xFFF0E6DC, fully opaque.
      Gdiplus::ARGB argb =
          0xFF000000u | (GetRValue(background) << 16) | (GetGValue(background) << 8) | GetBValue(background);
      if (to_bitmap(picture, &bitmap, argb) != Gdiplus::Ok) bitmap = nullptr;
      // The size is set even when the bitmap could not be made; then the bitmap is null and the
      // size goes unused.
      picture_width = static_cast<int>(w);
      picture_height = static_cast<int>(h);
      dispose(picture);
    }
    stream->Release();
    return bitmap;
  }
};

PictureDecoder::PictureDecoder() : gdiplus_(std::make_unique<GdiPlus>()) {}

PictureDecoder::~PictureDecoder() = default;

void PictureDecoder::Update(DecodedPicture& picture, std::string_view bytes, NativeColor behind) {
  // The bytes are known by their address, not their contents: the same buffer over the same colour
  // is not decoded again, and a new colour behind it decodes it anew.
  if (picture.source == bytes.data() && picture.behind == behind) return;
  picture.source = bytes.data();
  picture.behind = behind;
  if (picture.bitmap) ::DeleteObject(picture.bitmap);
  picture.bitmap = nullptr;
  if (bytes.empty()) return;
  // On an empty buffer, or a failed load or decode, the bitmap stays null with the source
  // recorded, so the same bytes over the same colour are not tried again.
  if (gdiplus_->Start()) picture.bitmap = gdiplus_->Decode(bytes, behind, picture.width, picture.height);
}

}  // namespace ui
