// Inside the Win32 backend: the table of control classes (which native window stands for which control
// class, how the window is kept in line with the control, and how its notifications, keys and colours
// become the framework's), each class's own state in a type derived from Win32Peer, and what the
// classes share of the backend (DPI, fonts, brushes, the picture decoder, the drawing helpers). A class
// never runs a handler itself: input goes through ui::Application's input path. No <windows.h> here:
// native handles are the system's opaque handle types, declared below as the system declares them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "ui/application.h"
#include "ui/component.h"
#include "ui/control_class_table.h"
#include "ui/graphics.h"

// The system's handles are pointers to these (a .cc file that includes <windows.h> after this header
// may use HWND, HDC, HFONT... for them: they are the same types).
struct HWND__;
struct HDC__;
struct HFONT__;
struct HBRUSH__;
struct HBITMAP__;
struct HINSTANCE__;
struct tagDRAWITEMSTRUCT;

namespace ui {

using WindowHandle = HWND__*;
using DcHandle = HDC__*;
using FontHandle = HFONT__*;
using BrushHandle = HBRUSH__*;
using BitmapHandle = HBITMAP__*;
using InstanceHandle = HINSTANCE__*;
// A colour as the system takes it: 0x00BBGGRR (a COLORREF).
using NativeColor = std::uint32_t;

// The window classes the backend registers for the windows it draws itself.
inline constexpr char kFormWindowClass[] = "VantiroSetupForm";
inline constexpr char kPanelWindowClass[] = "VantiroSetupPanel";
inline constexpr char kImageWindowClass[] = "VantiroSetupImage";

// What a window showed when it was last invalidated: whatever is drawn from the control's state. The
// window is drawn again when this changes.
struct RepaintKey {
  TColor color = 0;
  TColor behind = 0;  // the parent's colour
  TColor font_color = 0;
  std::string caption;
  bool enabled = false;
  FontHandle font = nullptr;
  int bevel = 0;                  // panels
  int stock = 0;                  // pictures: the system icon drawn instead of a picture
  const char* picture = nullptr;  // pictures: the encoded bytes
  bool operator==(const RepaintKey&) const = default;
};

struct Win32ControlClass;

// What the backend keeps for one control (in TControl::BackendPeer). A control class that keeps more
// derives its own type from it.
struct Win32Peer {
  virtual ~Win32Peer() = default;

  TControl* control = nullptr;
  const Win32ControlClass* control_class = nullptr;  // none: the control gets no window
  WindowHandle hwnd = nullptr;
  std::string text;                 // the text last given to the window
  FontHandle font = nullptr;        // the font last given to the window
  std::optional<RepaintKey> look;   // what the window showed when last invalidated
  std::vector<WindowHandle> order;  // containers: the children's stacking order last applied
  bool is_form = false;             // the peer is the backend's own for a form
};

// A picture decoded from its bytes over the colour behind it, kept until either changes.
struct DecodedPicture {
  BitmapHandle bitmap = nullptr;
  int width = 0, height = 0;
  const char* source = nullptr;  // the bytes it was decoded from
  NativeColor behind = 0;
};

// Decodes pictures with GDI+, which it loads on the first picture rather than importing it: a program
// shown without pictures (or a system without GDI+) starts without it (picture.cc).
class PictureDecoder {
 public:
  PictureDecoder();
  ~PictureDecoder();
  PictureDecoder(const PictureDecoder&) = delete;
  PictureDecoder& operator=(const PictureDecoder&) = delete;

  // Brings `picture` in line with `bytes` over `behind`; a picture that cannot be read (or a system
  // without GDI+) leaves no bitmap, as an empty picture does.
  void Update(DecodedPicture& picture, std::string_view bytes, NativeColor behind);

 private:
  struct GdiPlus;
  std::unique_ptr<GdiPlus> gdiplus_;
};

// What the control classes share of the backend. UI thread only.
struct Win32Context {
  InstanceHandle module = nullptr;
  int dpi = 96;
  bool setting_text = false;  // our own SetWindowText: the change notifications are not the user's
  bool dirty = true;          // the windows are to be brought in line with the controls
  // A mouse message is being dispatched, and it belongs to the second press of a double click.
  bool in_press = false, second_press = false;
  std::unordered_map<WindowHandle, Win32Peer*> by_hwnd;
  std::map<std::tuple<std::string, int, bool, bool, bool, int>, FontHandle> fonts;
  std::map<NativeColor, BrushHandle> brushes;
  std::unique_ptr<PictureDecoder> pictures = std::make_unique<PictureDecoder>();

  // Layout pixels (96 dpi) in the screen's.
  int Scale(int pixels) const;
  // The system's font for `font` at this DPI, made once and kept (drawing.cc).
  FontHandle FontFor(const TFont& font);
  // A solid brush of `color`, made once and kept (drawing.cc).
  BrushHandle BrushFor(NativeColor color);
  Win32Peer* PeerOfWindow(WindowHandle hwnd) const {
    auto it = by_hwnd.find(hwnd);
    return it == by_hwnd.end() ? nullptr : it->second;
  }
  // The input being dispatched is the second click of a double click (a click on a control that was
  // not under the first one then does nothing).
  bool SecondOfDouble() const { return in_press && second_press; }
  // Gives the window `text` (wide to a Unicode window), without reporting it as the user's (widgets.cc).
  void SetText(Win32Peer& peer, const std::string& text);
};

// Where a control's window goes, in the screen's pixels; a height of 0 keeps the window's own.
struct WindowBounds {
  int x = 0, y = 0, w = 0, h = 0;
};

// What a control's child window is made of.
struct ChildWindowSpec {
  const char* window_class = nullptr;
  unsigned long style = 0;  // besides WS_CHILD and WS_CLIPSIBLINGS
  unsigned long ex_style = 0;
  int extra_height = 0;       // screen pixels added to the control's height
  bool with_caption = false;  // the window starts with the control's caption as its text
  bool unicode = false;       // a Unicode window (the text reaches it whole, and reads back whole)
};

// The hooks are plain functions, not std::function: one std::function per hook and class costs the
// release build (which has a size limit) about 15 KB of type-erasure code and unwind tables.
struct Win32ControlClass {
  // The class's state for a control: a Win32Peer or a type derived from it. Empty: a plain Win32Peer.
  std::unique_ptr<Win32Peer> (*new_peer)() = nullptr;
  // The window the class's controls get, when the class has no `create` of its own.
  ChildWindowSpec window;
  // Makes the control's window as a child of `parent`, at the control's place; null when it cannot.
  // Empty: the window `window` describes.
  WindowHandle (*create)(Win32Context&, Win32Peer&, WindowHandle parent) = nullptr;
  // Adjusts where the window goes (`bounds` comes as the layout gives it, scaled). Empty: as given.
  void (*place)(Win32Context&, Win32Peer&, WindowBounds& bounds) = nullptr;
  // Copies the control's own state (text, checked, entries...) onto its window. Runs at every sync,
  // after place, visibility and enabling were applied and the font given. Empty: nothing more.
  void (*sync)(Win32Context&, Win32Peer&) = nullptr;
  // The window was given a new font.
  void (*font_changed)(Win32Context&, Win32Peer&) = nullptr;
  // A notification of the window (its WM_COMMAND code): what the user did becomes the framework's input.
  void (*command)(Win32Context&, Win32Peer&, int code) = nullptr;
  // Keys the focused window handles itself; every other key the framework gives a meaning to goes to
  // the form. Empty: the window keeps none.
  bool (*owns_key)(Win32Peer&, Key key) = nullptr;
  // The window took the keyboard focus from the keyboard or from code (not from a click).
  void (*focused)(Win32Peer&) = nullptr;
  // Readies `dc` for the system's drawing of the window (WM_CTLCOLOR...), its text colour already set,
  // and returns the colour of the background. Empty: an opaque background of the control's colour.
  TColor (*color)(TControl&, DcHandle dc) = nullptr;
  // Paints a window the backend draws itself (a panel, a picture).
  void (*paint)(Win32Context&, Win32Peer&, DcHandle dc) = nullptr;
  // Draws one entry of an owner-drawn window.
  void (*draw_item)(Win32Context&, Win32Peer&, const tagDRAWITEMSTRUCT&) = nullptr;
  // Adds what else the window shows of the control (a bevel, a picture) to its repaint key.
  void (*add_to_look)(TControl&, RepaintKey&) = nullptr;
  bool container = false;  // its window holds the windows of the control's children
  bool takes_font = true;  // the window draws its text in the font it is given (WM_SETFONT)
};

using Win32ControlClassTable = ControlClassTable<Win32ControlClass>;  // as win32_backend.h names it

// The class whose state is a `PeerType`, its window made as `spec` says.
template <class PeerType = Win32Peer>
Win32ControlClass WindowClass(ChildWindowSpec spec) {
  Win32ControlClass c;
  c.new_peer = []() -> std::unique_ptr<Win32Peer> { return std::make_unique<PeerType>(); };
  c.window = spec;
  return c;
}

// Panels: windows of the backend's panel class, painted with their bevel and caption (panel.cc).
Win32ControlClass PanelClass();
// Pictures: windows of the backend's picture class, painting the decoded picture (image.cc).
Win32ControlClass ImageClass();

// The framework's standard controls (widgets.cc). The backend registers them in its table when it
// starts; a file that adds windows for more classes declares its own registration here and the backend
// calls it too.
void RegisterStandardControlClasses(Win32ControlClassTable& classes);
// The directory list and the drive box (file_controls_widgets.cc).
void RegisterFileControlClasses(Win32ControlClassTable& classes);

// ---- making windows (widgets.cc)

// Makes the control's child window under `parent` at the control's place and records it in `peer`.
WindowHandle CreateChildWindow(Win32Context& context, Win32Peer& peer, WindowHandle parent,
                               const ChildWindowSpec& spec);
// The window's text in the code page. Read wide and converted here, so that `lost` can tell a character
// the code page lacks (it became '?') from a '?' that was typed.
std::string WindowText(WindowHandle hwnd, bool* lost = nullptr);

// ---- drawing (drawing.cc)

// `color` as the system takes it (system colours the system's current ones).
NativeColor Rgb(TColor color);

}  // namespace ui
