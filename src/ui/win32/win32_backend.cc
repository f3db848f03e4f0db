#include "ui/win32/win32_backend.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/file_controls.h"
#include "ui/forms.h"
#include "win/codepage.h"
#include "win/winsock.h"

namespace {
// The socket layer's poll bits, named before <winsock2.h> makes macros of the same names.
constexpr short kPollReadable = win::POLLRDNORM, kPollWritable = win::POLLWRNORM;
}  // namespace

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <objidl.h>
namespace Gdiplus { using std::min; using std::max; }  // its headers expect the macros NOMINMAX removes
#include <gdiplus.h>
#include "win/win32/undef_windows.h"
// clang-format on

namespace ui {

namespace {

enum class Kind { None, Form, Label, Edit, Memo, CheckBox, Button, Panel, Image, DirList, DriveBox };

// What the backend keeps for one control (in TControl::BackendPeer).
struct Peer {
  TControl* control = nullptr;
  Kind kind = Kind::None;
  HWND hwnd = nullptr;
  std::string text;            // the text last given to the window
  HFONT font = nullptr;        // the font last given to the window
  std::string look;            // what the window showed when last invalidated
  std::vector<HWND> order;     // containers: the children's stacking order last applied
  bool focus_pending = false;  // forms: the framework moved the focus and the window has not followed
  // Edits: texts typed and posted, oldest first, not yet seen in the edit; and the edit's text when
  // the window last agreed with it (typing travels as messages).
  std::vector<std::string> sent;
  std::string synced;
  // Images: the picture decoded (on its first paint) from the bytes and over the colour it names.
  HBITMAP bitmap = nullptr;
  int bitmap_w = 0, bitmap_h = 0;
  const char* decoded_source = nullptr;
  COLORREF decoded_behind = 0;
  // Lists: the entries and directory shown.
  std::vector<std::string> items;
  std::string directory;
};

Peer* PeerOf(const TControl& control) { return static_cast<Peer*>(control.BackendPeer); }

Kind KindOf(TControl& c) {
  if (dynamic_cast<TForm*>(&c)) return Kind::Form;
  if (dynamic_cast<TDirectoryListBox*>(&c)) return Kind::DirList;
  if (dynamic_cast<TDriveComboBox*>(&c)) return Kind::DriveBox;
  if (dynamic_cast<TMemo*>(&c)) return Kind::Memo;
  if (dynamic_cast<TEdit*>(&c)) return Kind::Edit;
  if (dynamic_cast<TCheckBox*>(&c)) return Kind::CheckBox;
  if (dynamic_cast<TButton*>(&c)) return Kind::Button;
  if (dynamic_cast<TPanel*>(&c)) return Kind::Panel;
  if (dynamic_cast<TLabel*>(&c)) return Kind::Label;
  if (dynamic_cast<TImage*>(&c)) return Kind::Image;
  return Kind::None;
}

constexpr char kApplicationClass[] = "VantiroSetupApplication";
constexpr char kFormClass[] = "VantiroSetupForm";
constexpr char kPanelClass[] = "VantiroSetupPanel";
constexpr char kImageClass[] = "VantiroSetupImage";
constexpr int kDropDownRows = 8;  // entries a drive box shows when dropped

COLORREF Rgb(TColor color) {
  if (color & 0x80000000u) return ::GetSysColor(static_cast<int>(color & 0xFF));
  return color & 0xFFFFFF;
}

// The framework's meaning of a key press, when it has one.
std::optional<Key> FrameworkKey(WPARAM vk) {
  if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) return std::nullopt;
  bool shift = ::GetKeyState(VK_SHIFT) < 0;
  switch (vk) {
    case VK_TAB:
      return shift ? Key::ShiftTab : Key::Tab;
    case VK_RETURN:
      return Key::Enter;
    case VK_ESCAPE:
      return Key::Escape;
    case VK_SPACE:
      return shift ? std::nullopt : std::optional<Key>(Key::Space);
    case VK_UP:
      return Key::Up;
    case VK_DOWN:
      return Key::Down;
    case VK_LEFT:
      return Key::Left;
    case VK_RIGHT:
      return Key::Right;
    case VK_HOME:
      return Key::Home;
    case VK_END:
      return Key::End;
    case VK_PRIOR:
      return Key::PageUp;
    case VK_NEXT:
      return Key::PageDown;
    default:
      return std::nullopt;
  }
}

// The text in the code page. Read wide and converted here, so that `lost` can tell a character the code
// page lacks (it became '?') from a '?' that was typed.
std::string WindowText(HWND hwnd, bool* lost = nullptr) {
  int length = ::GetWindowTextLengthW(hwnd);
  std::u16string text(static_cast<size_t>(std::max(0, length)) + 1, u'\0');
  int got = ::GetWindowTextW(hwnd, reinterpret_cast<wchar_t*>(text.data()), length + 1);
  text.resize(static_cast<size_t>(std::max(0, got)));
  return win::WideCharToMultiByte(CP_ACP, text, lost);
}

// `text` in the code page, as the wide text of a Unicode window.
std::wstring WideText(const std::string& text) {
  std::u16string wide = win::MultiByteToWideChar(CP_ACP, text);
  return std::wstring(wide.begin(), wide.end());
}

struct GdiPlus;
LRESULT CALLBACK ApplicationProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ContainerProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ImageProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace

struct Win32Backend::State {
  explicit State(Clock& c) : clock(c) {}

  Clock& clock;
  HINSTANCE module = ::GetModuleHandleA(nullptr);
  HWND application_window = nullptr;
  HICON icon_large = nullptr, icon_small = nullptr;
  int dpi = 96;
  std::vector<Peer*> forms;  // forms that have a window
  std::set<Peer*> peers;
  std::unordered_map<HWND, Peer*> by_hwnd;
  bool dirty = true;
  bool setting_text = false;  // our own SetWindowText: the change notifications are not the user's
  HWND last_focus = nullptr;
  // The latest left-button press, by the system's time and screen place, and whether it was the
  // second (or later) press of a double click; `in_press` while a mouse message is being dispatched.
  DWORD press_time = 0;
  POINT press_at{};
  bool pressed_before = false, second_press = false, in_press = false;
  std::set<WPARAM> keys_taken;  // key presses given to the framework: their releases are ours too
  std::map<std::tuple<std::string, int, bool, bool, bool, int>, HFONT> fonts;
  std::map<COLORREF, HBRUSH> brushes;
  HANDLE socket_event = nullptr;
  std::set<std::uintptr_t> selected_sockets;  // sockets tied to socket_event
  std::unique_ptr<GdiPlus> gdiplus = std::make_unique<GdiPlus>();
  int box_pumps = 0;  // the framework's messages being dispatched from inside a system message box

  static State* instance;  // window procedures have no other way in

  int Scale(int pixels) const { return ::MulDiv(pixels, dpi, 96); }
  HFONT FontFor(const TFont& font);
  HBRUSH BrushFor(COLORREF color);
  Peer* PeerOfWindow(HWND hwnd) const {
    auto it = by_hwnd.find(hwnd);
    return it == by_hwnd.end() ? nullptr : it->second;
  }

  void EnsureApplicationWindow();
  void ShowApplicationWindow();
  Peer* EnsurePeer(TControl& control);
  Peer* EnsureFormPeer(TForm& form);
  HWND CreateControlWindow(Peer& peer, HWND parent);
  void DeletePeer(Peer* peer);
  void ForgetWindowsUnder(HWND hwnd);

  void SyncAll();
  void SyncForm(Peer& form_peer);
  void SyncChildren(TWinControl& parent, HWND parent_window);
  void SyncControl(Peer& peer);
  void SyncEdit(Peer& peer, TEdit& edit);
  void SyncDirList(Peer& peer, TDirectoryListBox& list);
  void SyncDriveBox(Peer& peer, TDriveComboBox& box);
  void DecodePicture(Peer& peer, TImage& image, COLORREF behind);
  void SetText(Peer& peer, const std::string& text);
  void GrowToText(Peer& label, int& width, int& height);
  void ApplyFocus(Peer& form_peer);
  void RefocusAll() {
    for (Peer* f : forms) f->focus_pending = true;
  }
  void EnableForms(const TForm* leaving);
  // The taskbar entry minimised: the forms go with it; restored: they come back, the top one active.
  void MinimizeApplication();
  void RestoreApplication();
  std::vector<HWND> hidden_by_minimize;
  void ActivateTopForm(const TForm* leaving);

  void Pump();
  void ArmBoxPump();
  void NoticePress(const MSG& msg);
  // The input being dispatched is the second click of a double click (a click on a control that was
  // not under the first one then does nothing).
  bool SecondOfDouble() const { return in_press && second_press; }
  bool TakeKey(const MSG& msg);
  bool OwnsKey(Peer& focused, WPARAM vk);
  void NoticeFocus();
  bool PollSockets();

  LRESULT Command(Peer& peer, int code);
  LRESULT ControlColor(HDC dc, Peer& peer);
  bool DrawItem(const DRAWITEMSTRUCT& item);
  void PaintPanel(Peer& peer, HDC dc);
  void PaintImage(Peer& peer, HDC dc);
  void DrawScaled(HDC dc, HDC picture, int width, int height);
  void DrawFolder(HDC dc, int x, int y, bool open);
};

Win32Backend::State* Win32Backend::State::instance = nullptr;

// ---- fonts, brushes, pictures

HFONT Win32Backend::State::FontFor(const TFont& f) {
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

HBRUSH Win32Backend::State::BrushFor(COLORREF color) {
  auto it = brushes.find(color);
  if (it != brushes.end()) return it->second;
  return brushes[color] = ::CreateSolidBrush(color);
}

namespace {

// GDI+, loaded on the first picture rather than imported: a program shown without pictures (or a
// system without GDI+) starts without it.
struct GdiPlus {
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
    if (!startup || !shutdown || !from_stream || !width || !height || !to_bitmap || !dispose) return false;
    Gdiplus::GdiplusStartupInput input;
    if (startup(&token, &input, nullptr) != Gdiplus::Ok) token = 0;
    return token != 0;
  }
  ~GdiPlus() {
    if (token) shutdown(token);
    if (module) ::FreeLibrary(module);
  }

  // Decodes a PNG (or any picture GDI+ reads) into a bitmap, transparent parts on `background`.
  HBITMAP Decode(std::string_view bytes, COLORREF background, int& picture_width, int& picture_height) {
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory) return nullptr;
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(::GlobalLock(memory)));
    ::GlobalUnlock(memory);
    IStream* stream = nullptr;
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
      Gdiplus::ARGB argb =
          0xFF000000u | (GetRValue(background) << 16) | (GetGValue(background) << 8) | GetBValue(background);
      if (to_bitmap(picture, &bitmap, argb) != Gdiplus::Ok) bitmap = nullptr;
      picture_width = static_cast<int>(w);
      picture_height = static_cast<int>(h);
      dispose(picture);
    }
    stream->Release();
    return bitmap;
  }
};

}  // namespace

// The picture is decoded when it is first painted, not when its window is made: loading GDI+ and
// decoding cost as much as the rest of the start-up, and the first form shown need not wait for a
// picture on a form behind it.
void Win32Backend::State::DecodePicture(Peer& p, TImage& image, COLORREF behind) {
  std::string_view data = image.PictureData();
  if (p.decoded_source == data.data() && p.decoded_behind == behind) return;
  p.decoded_source = data.data();
  p.decoded_behind = behind;
  if (p.bitmap) ::DeleteObject(p.bitmap);
  p.bitmap = nullptr;
  if (data.empty()) return;
  // A picture that cannot be read shows as nothing, as an empty picture would.
  if (gdiplus->Start()) p.bitmap = gdiplus->Decode(data, behind, p.bitmap_w, p.bitmap_h);
}

// ---- windows for forms and controls

void Win32Backend::State::EnsureApplicationWindow() {
  if (application_window) return;
  // Off the screen and of no size: it gives the program its one taskbar entry without showing itself.
  application_window =
      ::CreateWindowExA(0, kApplicationClass, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, -32000,
                        -32000, 0, 0, nullptr, nullptr, module, nullptr);
}

// The taskbar entry shows with the first window the person sees, a form or a message box.
void Win32Backend::State::ShowApplicationWindow() {
  EnsureApplicationWindow();
  if (Application) ::SetWindowTextA(application_window, Application->Title.c_str());
  if (!::IsWindowVisible(application_window)) ::ShowWindow(application_window, SW_SHOWNOACTIVATE);
}

Peer* Win32Backend::State::EnsureFormPeer(TForm& form) {
  if (Peer* p = PeerOf(form)) return p;
  EnsureApplicationWindow();
  auto* p = new Peer;
  p->control = &form;
  p->kind = Kind::Form;
  form.BackendPeer = p;
  peers.insert(p);

  DWORD style = WS_CLIPCHILDREN, ex_style = 0;
  switch (form.BorderStyle) {
    case bsNone:
      style |= WS_POPUP;
      break;
    case bsSizeable:
      style |= WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME;
      break;
    case bsDialog:
      style |= WS_POPUP | WS_CAPTION;
      ex_style |= WS_EX_DLGMODALFRAME;
      break;
    case bsToolWindow:
      style |= WS_POPUP | WS_CAPTION;
      ex_style |= WS_EX_TOOLWINDOW;
      break;
    case bsSingle:
      style |= WS_OVERLAPPED | WS_CAPTION;
      break;
  }
  if (form.BorderStyle != bsNone && form.BorderIcons.SystemMenu) {
    style |= WS_SYSMENU;
    if (form.BorderIcons.Minimize && form.BorderStyle != bsDialog) style |= WS_MINIMIZEBOX;
    if (form.BorderIcons.Maximize && form.BorderStyle == bsSizeable) style |= WS_MAXIMIZEBOX;
  }
  RECT r{0, 0, Scale(form.ClientWidth()), Scale(form.ClientHeight())};
  ::AdjustWindowRectEx(&r, style, FALSE, ex_style);
  p->hwnd =
      ::CreateWindowExA(ex_style, kFormClass, form.Caption().c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                        r.right - r.left, r.bottom - r.top, application_window, nullptr, module, nullptr);
  p->text = form.Caption();
  by_hwnd[p->hwnd] = p;
  if (icon_large) ::SendMessageA(p->hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_large));
  if (icon_small) ::SendMessageA(p->hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_small));
  forms.push_back(p);
  return p;
}

Peer* Win32Backend::State::EnsurePeer(TControl& control) {
  if (Peer* p = PeerOf(control)) return p;
  auto* p = new Peer;
  p->control = &control;
  p->kind = KindOf(control);
  control.BackendPeer = p;
  peers.insert(p);
  return p;
}

HWND Win32Backend::State::CreateControlWindow(Peer& p, HWND parent) {
  TControl& c = *p.control;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS, ex_style = 0;
  const char* window_class = nullptr;
  TRect r = c.BoundsRect();
  int height = Scale(r.Height);
  switch (p.kind) {
    case Kind::Label: {
      auto& label = static_cast<TLabel&>(c);
      window_class = "STATIC";
      style |= SS_NOPREFIX;
      if (label.Alignment == taCenter)
        style |= SS_CENTER;
      else if (label.Alignment == taRightJustify)
        style |= SS_RIGHT;
      else
        style |= label.WordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
      // Without a click handler the label lets clicks through to what lies below, as a drawn one does.
      if (label.OnClick) style |= SS_NOTIFY;
      break;
    }
    case Kind::Edit:
      window_class = "EDIT";
      style |= ES_AUTOHSCROLL;
      ex_style |= WS_EX_CLIENTEDGE;
      break;
    case Kind::Memo: {
      auto& memo = static_cast<TMemo&>(c);
      window_class = "EDIT";
      style |= ES_MULTILINE | ES_AUTOVSCROLL;
      if (memo.ReadOnly) style |= ES_READONLY;
      if (memo.ScrollBars == ssVertical || memo.ScrollBars == ssBoth) style |= WS_VSCROLL;
      if (memo.ScrollBars == ssHorizontal || memo.ScrollBars == ssBoth) style |= WS_HSCROLL;
      if (!memo.WordWrap) style |= ES_AUTOHSCROLL;
      ex_style |= WS_EX_CLIENTEDGE;
      break;
    }
    case Kind::CheckBox:
      // Not an automatic check box: the framework toggles it, the window shows what it says.
      window_class = "BUTTON";
      style |= BS_CHECKBOX;
      break;
    case Kind::Button:
      window_class = "BUTTON";
      style |= static_cast<TButton&>(c).Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      break;
    case Kind::Panel:
      window_class = kPanelClass;
      style |= WS_CLIPCHILDREN;
      break;
    case Kind::Image:
      window_class = kImageClass;
      break;
    case Kind::DirList:
      window_class = "LISTBOX";
      style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
      ex_style |= WS_EX_CLIENTEDGE;
      break;
    case Kind::DriveBox:
      window_class = "COMBOBOX";
      style |= CBS_DROPDOWNLIST | WS_VSCROLL;
      // A drop-down list's window height includes its list.
      height += Scale(16 * kDropDownRows);
      break;
    case Kind::Form:
    case Kind::None:
      return nullptr;
  }
  std::string text =
      p.kind == Kind::Edit || p.kind == Kind::Label || p.kind == Kind::CheckBox || p.kind == Kind::Button
          ? c.Caption()
          : std::string();
  setting_text = true;
  // A one-line edit is a Unicode window: what the person types reaches it whole, and reading it back
  // can tell a character the code page lacks from a '?' that was typed (an ANSI edit would have
  // changed the first into '?' or a look-alike letter already).
  HWND hwnd = p.kind == Kind::Edit
                  ? ::CreateWindowExW(ex_style, L"EDIT", WideText(text).c_str(), style, Scale(r.Left),
                                      Scale(r.Top), Scale(r.Width), height, parent, nullptr, module, nullptr)
                  : ::CreateWindowExA(ex_style, window_class, text.c_str(), style, Scale(r.Left),
                                      Scale(r.Top), Scale(r.Width), height, parent, nullptr, module, nullptr);
  setting_text = false;
  if (!hwnd) return nullptr;
  p.text = text;
  p.synced = text;
  p.hwnd = hwnd;
  by_hwnd[hwnd] = &p;
  if (p.kind == Kind::DirList)
    ::SendMessageA(hwnd, LB_SETITEMHEIGHT, 0, Scale(static_cast<TDirectoryListBox&>(c).ItemHeight));
  return hwnd;
}

void Win32Backend::State::ForgetWindowsUnder(HWND hwnd) {
  for (Peer* p : peers)
    if (p->hwnd && p->hwnd != hwnd && ::IsChild(hwnd, p->hwnd)) {
      by_hwnd.erase(p->hwnd);
      p->hwnd = nullptr;
      p->order.clear();
    }
}

void Win32Backend::State::DeletePeer(Peer* p) {
  if (p->kind == Kind::Form) forms.erase(std::remove(forms.begin(), forms.end(), p), forms.end());
  if (p->hwnd) {
    // The children's windows go with this one: their controls get new ones if they live on.
    ForgetWindowsUnder(p->hwnd);
    by_hwnd.erase(p->hwnd);
    ::DestroyWindow(p->hwnd);
  }
  if (p->bitmap) ::DeleteObject(p->bitmap);
  peers.erase(p);
  delete p;
  dirty = true;
}

// ---- bringing windows in line with controls

void Win32Backend::State::SyncAll() {
  if (!dirty) {
    for (Peer* f : forms)
      if (f->focus_pending) ApplyFocus(*f);
    return;
  }
  dirty = false;
  for (Peer* f : std::vector<Peer*>(forms)) SyncForm(*f);
  for (Peer* f : forms)
    if (f->focus_pending) ApplyFocus(*f);
}

void Win32Backend::State::SyncForm(Peer& fp) {
  auto& form = static_cast<TForm&>(*fp.control);
  if (form.Caption() != fp.text) SetText(fp, form.Caption());
  RECT client;
  ::GetClientRect(fp.hwnd, &client);
  int w = Scale(form.ClientWidth()), h = Scale(form.ClientHeight());
  if (client.right != w || client.bottom != h) {
    RECT r{0, 0, w, h};
    ::AdjustWindowRectEx(&r, static_cast<DWORD>(::GetWindowLongPtrA(fp.hwnd, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrA(fp.hwnd, GWL_EXSTYLE)));
    ::SetWindowPos(fp.hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  std::string look = std::to_string(form.ColorUsed());
  if (look != fp.look) {
    fp.look = look;
    ::InvalidateRect(fp.hwnd, nullptr, TRUE);
  }
  SyncChildren(form, fp.hwnd);
}

void Win32Backend::State::SyncChildren(TWinControl& parent, HWND parent_window) {
  Peer* parent_peer = PeerOf(parent);
  std::vector<HWND> order;
  for (TControl* c : parent.Controls()) {
    Peer* p = EnsurePeer(*c);
    if (p->kind == Kind::None) continue;
    // A control gets its window when it is first shown: the panels a form shows later (and what they
    // hold) cost the start-up nothing.
    if (!p->hwnd && !c->Visible()) continue;
    if (!p->hwnd && !CreateControlWindow(*p, parent_window)) continue;
    if (::GetParent(p->hwnd) != parent_window) ::SetParent(p->hwnd, parent_window);
    order.push_back(p->hwnd);
    TRect r = c->BoundsRect();
    RECT now;
    ::GetWindowRect(p->hwnd, &now);
    ::MapWindowPoints(HWND_DESKTOP, parent_window, reinterpret_cast<POINT*>(&now), 2);
    int x = Scale(r.Left), y = Scale(r.Top), w = Scale(r.Width), h = Scale(r.Height);
    if (p->kind == Kind::Label) {
      int designed = w;
      GrowToText(*p, w, h);
      TAlignment alignment = static_cast<TLabel*>(c)->Alignment;
      if (alignment == taCenter) x -= (w - designed) / 2;
      if (alignment == taRightJustify) x -= w - designed;
    }
    if (p->kind == Kind::DriveBox) {
      h = now.bottom - now.top;  // the box keeps the height its font gives it
      if (::SendMessageA(p->hwnd, CB_GETDROPPEDSTATE, 0, 0)) h = 0;
    }
    if (now.left != x || now.top != y || now.right - now.left != w || (h && now.bottom - now.top != h))
      ::SetWindowPos(p->hwnd, nullptr, x, y, w, h ? h : now.bottom - now.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // A control under a visible panel stays visible to the framework, but neither Tab nor the mouse
    // may reach it. Pictures and labels stay: the panel covers them.
    bool shown = c->Visible() && !(dynamic_cast<TWinControl*>(c) && c->IsCovered());
    bool visible = (::GetWindowLongPtrA(p->hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != visible) ::ShowWindow(p->hwnd, shown ? SW_SHOWNA : SW_HIDE);
    if (c->Enabled() != (::IsWindowEnabled(p->hwnd) != 0)) ::EnableWindow(p->hwnd, c->Enabled());
    SyncControl(*p);
    if (p->kind == Kind::Panel) SyncChildren(static_cast<TWinControl&>(*c), p->hwnd);
  }
  // The framework lists children bottom first; Windows stacks the first child on top.
  if (parent_peer && parent_peer->order != order) {
    parent_peer->order = order;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      ::SetWindowPos(*it, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::InvalidateRect(parent_window, nullptr, TRUE);
  }
}

void Win32Backend::State::GrowToText(Peer& p, int& width, int& height) {
  // A label that does not wrap shows all of its text, as one that sizes itself to its text does: the
  // layout's size was taken with the designer's font, and the one here may be a pixel or two wider.
  auto& label = static_cast<TLabel&>(*p.control);
  if (label.WordWrap || label.Caption().empty()) return;
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, FontFor(label.FontUsed()));
  RECT r{0, 0, 0, 0};
  ::DrawTextA(dc, label.Caption().c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  width = std::max(width, static_cast<int>(r.right) + 1);
  height = std::max(height, static_cast<int>(r.bottom));
}

void Win32Backend::State::SetText(Peer& p, const std::string& text) {
  setting_text = true;
  if (::IsWindowUnicode(p.hwnd))
    ::SetWindowTextW(p.hwnd, WideText(text).c_str());
  else
    ::SetWindowTextA(p.hwnd, text.c_str());
  setting_text = false;
  p.text = text;
}

void Win32Backend::State::SyncControl(Peer& p) {
  TControl& c = *p.control;
  HFONT font = FontFor(c.FontUsed());
  if (font != p.font && p.kind != Kind::Image && p.kind != Kind::Panel) {
    p.font = font;
    ::SendMessageA(p.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (p.kind == Kind::DirList)
      ::SendMessageA(p.hwnd, LB_SETITEMHEIGHT, 0, Scale(static_cast<TDirectoryListBox&>(c).ItemHeight));
  }
  switch (p.kind) {
    case Kind::Label:
    case Kind::Button:
      if (c.Caption() != p.text) SetText(p, c.Caption());
      break;
    case Kind::CheckBox: {
      if (c.Caption() != p.text) SetText(p, c.Caption());
      WPARAM checked = static_cast<TCheckBox&>(c).Checked() ? BST_CHECKED : BST_UNCHECKED;
      if (static_cast<WPARAM>(::SendMessageA(p.hwnd, BM_GETCHECK, 0, 0)) != checked)
        ::SendMessageA(p.hwnd, BM_SETCHECK, checked, 0);
      break;
    }
    case Kind::Edit:
      SyncEdit(p, static_cast<TEdit&>(c));
      break;
    case Kind::Memo: {
      std::string text;
      const auto& lines = static_cast<TMemo&>(c).Lines();
      for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
      if (text != p.text) SetText(p, text);
      break;
    }
    case Kind::DirList:
      SyncDirList(p, static_cast<TDirectoryListBox&>(c));
      break;
    case Kind::DriveBox:
      SyncDriveBox(p, static_cast<TDriveComboBox&>(c));
      break;
    default:
      break;
  }
  // Whatever is drawn from the control's state (colours, captions we paint, the picture) is drawn again
  // when that state changed.
  const TFont& f = c.FontUsed();
  TColor behind = c.Parent() ? c.Parent()->ColorUsed() : clBtnFace;
  std::string look = std::to_string(c.ColorUsed()) + "/" + std::to_string(behind) + "/" +
                     std::to_string(f.Color) + "/" + c.Caption() + "/" + std::to_string(c.Enabled()) + "/" +
                     std::to_string(reinterpret_cast<std::uintptr_t>(font));
  if (p.kind == Kind::Panel) look += "/" + std::to_string(static_cast<TPanel&>(c).BevelOuter);
  if (p.kind == Kind::Image) {
    auto& image = static_cast<TImage&>(c);
    look += "/" + std::to_string(static_cast<int>(image.Stock)) + "/" +
            std::to_string(reinterpret_cast<std::uintptr_t>(image.PictureData().data()));
  }
  if (look != p.look) {
    p.look = look;
    ::InvalidateRect(p.hwnd, nullptr, TRUE);
  }
}

void Win32Backend::State::SyncEdit(Peer& p, TEdit& edit) {
  bool read_only = (::GetWindowLongPtrA(p.hwnd, GWL_STYLE) & ES_READONLY) != 0;
  if (read_only != edit.ReadOnly) ::SendMessageA(p.hwnd, EM_SETREADONLY, edit.ReadOnly, 0);
  ::SendMessageA(p.hwnd, EM_LIMITTEXT, edit.MaxLength > 0 ? edit.MaxLength : 0, 0);
  // The user's typing travels as messages: while some of it has not reached the edit yet, the window
  // keeps what the user sees, unless code set a new text.
  const std::string& text = edit.Text();
  auto taken = std::find(p.sent.begin(), p.sent.end(), text);
  if (taken != p.sent.end()) {
    p.sent.erase(p.sent.begin(), taken + 1);
  } else if (!p.sent.empty() && text == p.synced && Application && Application->PendingMessages() > 0) {
    return;  // typing still on its way
  } else {
    p.sent.clear();  // code set the text, or typing was refused: the edit's text wins
  }
  p.synced = text;
  if (!p.sent.empty()) return;
  if (WindowText(p.hwnd) != text) SetText(p, text);
}

void Win32Backend::State::SyncDirList(Peer& p, TDirectoryListBox& list) {
  if (list.Items() != p.items) {
    p.items = list.Items();
    ::SendMessageA(p.hwnd, WM_SETREDRAW, FALSE, 0);
    ::SendMessageA(p.hwnd, LB_RESETCONTENT, 0, 0);
    for (const auto& item : p.items)
      ::SendMessageA(p.hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    ::SendMessageA(p.hwnd, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(p.hwnd, nullptr, TRUE);
  }
  // A new directory starts at the top; the selection is scrolled into view.
  if (list.Directory() != p.directory) {
    p.directory = list.Directory();
    ::SendMessageA(p.hwnd, LB_SETTOPINDEX, 0, 0);
  }
  if (::SendMessageA(p.hwnd, LB_GETCURSEL, 0, 0) != list.ItemIndex())
    ::SendMessageA(p.hwnd, LB_SETCURSEL, static_cast<WPARAM>(list.ItemIndex()), 0);
}

void Win32Backend::State::SyncDriveBox(Peer& p, TDriveComboBox& box) {
  std::vector<std::string> items = box.Items();
  if (items != p.items) {
    p.items = items;
    ::SendMessageA(p.hwnd, CB_RESETCONTENT, 0, 0);
    for (const auto& item : p.items)
      ::SendMessageA(p.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  // An open list belongs to the user until it closes.
  if (::SendMessageA(p.hwnd, CB_GETDROPPEDSTATE, 0, 0)) return;
  if (::SendMessageA(p.hwnd, CB_GETCURSEL, 0, 0) != box.ItemIndex())
    ::SendMessageA(p.hwnd, CB_SETCURSEL, static_cast<WPARAM>(box.ItemIndex()), 0);
}

// ---- focus, activation, modality

void Win32Backend::State::ApplyFocus(Peer& fp) {
  auto& form = static_cast<TForm&>(*fp.control);
  // Only the active window follows at once; another one takes the focus when activated, so typing never
  // lands in a window the user is not in.
  if (!form.Visible() || ::GetActiveWindow() != fp.hwnd) return;
  fp.focus_pending = false;
  TWinControl* target = form.ActiveControl();
  Peer* tp = target ? PeerOf(*target) : nullptr;
  HWND want =
      tp && tp->hwnd && ::IsWindowVisible(tp->hwnd) && ::IsWindowEnabled(tp->hwnd) ? tp->hwnd : fp.hwnd;
  if (::GetFocus() != want) {
    ::SetFocus(want);
    // Focus from the keyboard or from code selects an edit's whole text; a click places the caret.
    if (tp && tp->hwnd == want && tp->kind == Kind::Edit) ::SendMessageA(want, EM_SETSEL, 0, -1);
  }
  last_focus = ::GetFocus();
}

void Win32Backend::State::NoticeFocus() {
  HWND focus = ::GetFocus();
  if (focus == last_focus) return;
  last_focus = focus;
  // The user moved the keyboard (a click on a control): the framework follows.
  Peer* p = PeerOfWindow(focus);
  if (!p || p->kind == Kind::Form || !Application) return;
  auto* w = dynamic_cast<TWinControl*>(p->control);
  TForm* form = w ? w->OwnerForm() : nullptr;
  if (form && form->ActiveControl() != w) {
    Application->InputFocus(w, SecondOfDouble());
    dirty = true;
  }
}

void Win32Backend::State::EnableForms(const TForm* leaving) {
  if (!Application) return;
  std::vector<TForm*> modal = Application->ModalForms();
  modal.erase(std::remove(modal.begin(), modal.end(), leaving), modal.end());
  TForm* top = modal.empty() ? nullptr : modal.back();
  for (Peer* f : forms) {
    bool enabled = !top || f->control == top;
    if (enabled != (::IsWindowEnabled(f->hwnd) != 0)) ::EnableWindow(f->hwnd, enabled);
  }
}

void Win32Backend::State::ActivateTopForm(const TForm* leaving) {
  if (!Application) return;
  std::vector<TForm*> modal = Application->ModalForms();
  modal.erase(std::remove(modal.begin(), modal.end(), leaving), modal.end());
  TForm* top = modal.empty() ? Application->MainForm() : modal.back();
  Peer* p = top ? PeerOf(*top) : nullptr;
  if (p && p->hwnd && top != leaving && ::IsWindowVisible(p->hwnd)) ::SetForegroundWindow(p->hwnd);
}

void Win32Backend::State::MinimizeApplication() {
  if (::IsIconic(application_window)) return;
  hidden_by_minimize.clear();
  for (Peer* f : forms)
    if (f->hwnd && ::IsWindowVisible(f->hwnd)) {
      hidden_by_minimize.push_back(f->hwnd);
      ::ShowWindow(f->hwnd, SW_HIDE);
    }
  ::ShowWindow(application_window, SW_MINIMIZE);
}

void Win32Backend::State::RestoreApplication() {
  ::ShowWindow(application_window, SW_RESTORE);
  // Only the forms the framework still shows: one it hid meanwhile stays hidden.
  for (HWND hwnd : hidden_by_minimize)
    if (Peer* p = PeerOfWindow(hwnd); p && p->control->Visible()) ::ShowWindow(hwnd, SW_SHOWNA);
  hidden_by_minimize.clear();
  ActivateTopForm(nullptr);
  RefocusAll();
}

// ---- input

bool Win32Backend::State::OwnsKey(Peer& focused, WPARAM vk) {
  switch (focused.kind) {
    // Moving the caret and typing a space are the edit's; Tab, Enter, Escape, Up and Down the form's.
    case Kind::Edit:
      return vk == VK_LEFT || vk == VK_RIGHT || vk == VK_HOME || vk == VK_END || vk == VK_SPACE;
    // The read-only memo scrolls with these.
    case Kind::Memo:
      return vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_HOME || vk == VK_END;
    // An open drop-down list takes every key until it closes.
    case Kind::DriveBox:
      return ::SendMessageA(focused.hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
    default:
      return false;
  }
}

bool Win32Backend::State::TakeKey(const MSG& msg) {
  if (msg.message == WM_KEYUP) return keys_taken.erase(msg.wParam) != 0;
  if (msg.message != WM_KEYDOWN || !Application) return false;
  Peer* fp = PeerOfWindow(::GetAncestor(msg.hwnd, GA_ROOT));
  if (!fp || fp->kind != Kind::Form) return false;
  std::optional<Key> key = FrameworkKey(msg.wParam);
  if (!key) return false;
  Peer* focused = PeerOfWindow(msg.hwnd);
  if (focused && OwnsKey(*focused, msg.wParam)) return false;
  // Keys mean what the framework says: the controls' own Tab, Enter, Escape and arrows never apply.
  Application->InputKey(static_cast<TForm*>(fp->control), *key);
  keys_taken.insert(msg.wParam);
  dirty = true;
  return true;
}

// The system counts two presses as a double click only on one window; here a window that appeared
// under the pointer after the first press (a panel's button where Install was) must know it too. So
// the presses are timed and placed by the system's own stamps, against its double-click time and
// rectangle: a stamp is when the press happened, however long the thread was busy before taking it.
void Win32Backend::State::NoticePress(const MSG& msg) {
  in_press = msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK || msg.message == WM_LBUTTONUP;
  if (msg.message != WM_LBUTTONDOWN && msg.message != WM_LBUTTONDBLCLK) return;
  int dx = msg.pt.x - press_at.x, dy = msg.pt.y - press_at.y;
  second_press = pressed_before && msg.time - press_time <= ::GetDoubleClickTime() &&
                 2 * std::abs(dx) <= ::GetSystemMetrics(SM_CXDOUBLECLK) &&
                 2 * std::abs(dy) <= ::GetSystemMetrics(SM_CYDOUBLECLK);
  pressed_before = true;
  press_time = msg.time;
  press_at = msg.pt;
}

void Win32Backend::State::Pump() {
  MSG msg;
  // Taken and dispatched wide, so that characters typed into a Unicode window are not narrowed to the
  // code page on the way (the system narrows them for the ANSI windows itself).
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;  // the framework's quit request is its own message
    if (TakeKey(msg)) continue;
    NoticePress(msg);
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    NoticeFocus();
    in_press = false;
  }
  NoticeFocus();
}

LRESULT Win32Backend::State::Command(Peer& p, int code) {
  if (!Application || setting_text) return 0;
  TControl& c = *p.control;
  switch (p.kind) {
    case Kind::Button:
    case Kind::CheckBox:
      if (code == BN_CLICKED) Application->InputClick(&c, SecondOfDouble());
      break;
    case Kind::Label:
      // A label with a click handler takes double clicks: its second click comes as STN_DBLCLK.
      if (code == STN_CLICKED || code == STN_DBLCLK) Application->InputClick(&c, SecondOfDouble());
      break;
    case Kind::Edit:
      if (code == EN_CHANGE) {
        bool lost = false;
        std::string text = WindowText(p.hwnd, &lost);
        p.sent.push_back(text);
        Application->InputText(static_cast<TEdit*>(&c), text, std::string::npos, lost);
      }
      break;
    case Kind::DirList: {
      int index = static_cast<int>(::SendMessageA(p.hwnd, LB_GETCURSEL, 0, 0));
      auto& list = static_cast<TDirectoryListBox&>(c);
      if (code == LBN_SELCHANGE && index >= 0) list.UserSelect(index);
      if (code == LBN_DBLCLK && index >= 0) list.UserDoubleClick(index);
      break;
    }
    case Kind::DriveBox:
      if (code == CBN_SELENDOK) {
        int index = static_cast<int>(::SendMessageA(p.hwnd, CB_GETCURSEL, 0, 0));
        if (index >= 0) static_cast<TDriveComboBox&>(c).UserSelect(index);
      }
      break;
    default:
      break;
  }
  // Whatever the framework makes of the input, the window shows it at the next sync (a refused
  // selection goes back).
  dirty = true;
  return 0;
}

// ---- drawing

LRESULT Win32Backend::State::ControlColor(HDC dc, Peer& p) {
  TControl& c = *p.control;
  ::SetTextColor(dc, Rgb(c.FontUsed().Color));
  TColor background = c.ColorUsed();
  switch (p.kind) {
    case Kind::Label:
      // Transparent: the parent's colour shows through.
      if (static_cast<TLabel&>(c).Transparent && c.Parent()) background = c.Parent()->ColorUsed();
      ::SetBkMode(dc, TRANSPARENT);
      break;
    case Kind::CheckBox:
    case Kind::Button:
      ::SetBkMode(dc, TRANSPARENT);
      break;
    default:
      ::SetBkColor(dc, Rgb(background));
      break;
  }
  return reinterpret_cast<LRESULT>(BrushFor(Rgb(background)));
}

void Win32Backend::State::PaintPanel(Peer& p, HDC dc) {
  auto& panel = static_cast<TPanel&>(*p.control);
  RECT r;
  ::GetClientRect(p.hwnd, &r);
  ::FillRect(dc, &r, BrushFor(Rgb(panel.ColorUsed())));
  if (panel.BevelOuter == bvRaised) ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  if (panel.BevelOuter == bvLowered) ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  if (panel.Caption().empty()) return;
  HGDIOBJ old = ::SelectObject(dc, FontFor(panel.FontUsed()));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, panel.Enabled() ? Rgb(panel.FontUsed().Color) : ::GetSysColor(COLOR_GRAYTEXT));
  ::DrawTextA(dc, panel.Caption().c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, old);
}

void Win32Backend::State::PaintImage(Peer& p, HDC dc) {
  auto& image = static_cast<TImage&>(*p.control);
  RECT r;
  ::GetClientRect(p.hwnd, &r);
  TColor behind = image.Parent() ? image.Parent()->ColorUsed() : clBtnFace;
  ::FillRect(dc, &r, BrushFor(Rgb(behind)));
  DecodePicture(p, image, Rgb(behind));
  if (p.bitmap) {
    // Drawn at its own size (in layout pixels) from the top-left corner, cut to the control.
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, p.bitmap);
    if (dpi == 96) {
      ::BitBlt(dc, 0, 0, p.bitmap_w, p.bitmap_h, memory, 0, 0, SRCCOPY);
    } else {
      DrawScaled(dc, memory, p.bitmap_w, p.bitmap_h);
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
  if (stock) ::DrawIconEx(dc, 0, 0, ::LoadIconA(nullptr, stock), Scale(32), Scale(32), 0, nullptr, DI_NORMAL);
}

// A picture drawn at dpi / 96 times its size, as sharp as the text beside it. By a whole factor each
// pixel becomes a square of pixels. Between whole factors (1.5 at 144 dpi) a pixel cannot cover whole
// screen pixels: the picture is blown up by a whole factor (3) and halved with averaging (by 2), so each
// screen pixel shows the share of the picture it covers: strokes keep their widths and only their
// edges blend, where a smoothed stretch blurs everything and a plain one doubles every other column.
void Win32Backend::State::DrawScaled(HDC dc, HDC picture, int w, int h) {
  int common = std::gcd(dpi, 96), up = dpi / common, down = 96 / common;
  ::SetBrushOrgEx(dc, 0, 0, nullptr);
  if (down == 1 || up > 8) {
    ::SetStretchBltMode(dc, down == 1 ? COLORONCOLOR : HALFTONE);
    ::StretchBlt(dc, 0, 0, Scale(w), Scale(h), picture, 0, 0, w, h, SRCCOPY);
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
void Win32Backend::State::DrawFolder(HDC dc, int x, int y, bool open) {
  const COLORREF edge = RGB(128, 128, 0), fill = RGB(255, 255, 128), front = RGB(255, 255, 192);
  auto at = [&](int dx, int dy) { return POINT{x + Scale(dx), y + Scale(dy)}; };
  HPEN pen = ::CreatePen(PS_SOLID, std::max(1, Scale(1)), edge);
  HGDIOBJ old_pen = ::SelectObject(dc, pen);
  HGDIOBJ old_brush = ::SelectObject(dc, BrushFor(edge));
  POINT tab[2] = {at(1, 0), at(6, 2)};
  ::Rectangle(dc, tab[0].x, tab[0].y, tab[1].x, tab[1].y);
  ::SelectObject(dc, BrushFor(fill));
  POINT body[2] = {at(0, 1), at(14, 11)};
  ::Rectangle(dc, body[0].x, body[0].y, body[1].x, body[1].y);
  if (open) {
    ::SelectObject(dc, BrushFor(front));
    POINT tipped[4] = {at(3, 4), at(16, 4), at(13, 10), at(1, 10)};
    ::Polygon(dc, tipped, 4);
  }
  ::SelectObject(dc, old_brush);
  ::SelectObject(dc, old_pen);
  ::DeleteObject(pen);
}

bool Win32Backend::State::DrawItem(const DRAWITEMSTRUCT& item) {
  Peer* p = PeerOfWindow(item.hwndItem);
  if (!p || p->kind != Kind::DirList) return false;
  auto& list = static_cast<TDirectoryListBox&>(*p->control);
  HDC dc = item.hDC;
  RECT row = item.rcItem;
  ::FillRect(dc, &row, BrushFor(Rgb(list.ColorUsed())));
  int index = static_cast<int>(item.itemID);
  if (index < 0 || index >= static_cast<int>(p->items.size())) {
    if (item.itemState & ODS_FOCUS) ::DrawFocusRect(dc, &row);
    return true;
  }
  // Down the path each entry is a step further in; the subfolders all stand one step in from the last.
  bool path = index < list.PathLevels();
  int level = path ? index : list.PathLevels();
  int row_height = row.bottom - row.top;
  int icon_x = row.left + Scale(2 + level * 8);
  DrawFolder(dc, icon_x, row.top + (row_height - Scale(11)) / 2, path);
  HGDIOBJ old_font = ::SelectObject(dc, FontFor(list.FontUsed()));
  const std::string& text = p->items[static_cast<size_t>(index)];
  SIZE size{};
  ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  int text_x = icon_x + Scale(18);
  RECT highlight{text_x - Scale(2), row.top, text_x + size.cx + Scale(2), row.bottom};
  bool selected = (item.itemState & ODS_SELECTED) != 0;
  COLORREF color = Rgb(list.FontUsed().Color);
  if (!list.Enabled()) color = ::GetSysColor(COLOR_GRAYTEXT);
  if (selected) {
    ::FillRect(dc, &highlight, BrushFor(Rgb(clHighlight)));
    color = Rgb(clHighlightText);
  }
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, color);
  RECT text_box{text_x, row.top, row.right, row.bottom};
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &text_box,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (selected && (item.itemState & ODS_FOCUS)) ::DrawFocusRect(dc, &highlight);
  ::SelectObject(dc, old_font);
  return true;
}

// ---- window procedures

namespace {

// The hidden application window is the program's taskbar entry: what the person does to the entry
// happens to the forms.
LRESULT CALLBACK ApplicationProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = Win32Backend::State::instance;
  switch (message) {
    case WM_CLOSE:
      // Closing the taskbar entry closes the main form, as its close box would.
      if (Application && Application->MainForm()) Application->InputClose(Application->MainForm());
      return 0;
    case WM_SYSCOMMAND:
      if (state && (wparam & 0xFFF0) == SC_MINIMIZE) {
        state->MinimizeApplication();
        return 0;
      }
      if (state && (wparam & 0xFFF0) == SC_RESTORE) {
        state->RestoreApplication();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      // The entry itself never keeps the activation: the form the person works in takes it.
      if (state && LOWORD(wparam) != WA_INACTIVE && !::IsIconic(hwnd)) {
        state->ActivateTopForm(nullptr);
        return 0;
      }
      break;
    default:
      break;
  }
  return ::DefWindowProcA(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = Win32Backend::State::instance;
  Peer* p = state ? state->PeerOfWindow(hwnd) : nullptr;
  if (!p) return ::DefWindowProcA(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_ERASEBKGND: {
      RECT r;
      ::GetClientRect(hwnd, &r);
      ::FillRect(reinterpret_cast<HDC>(wparam), &r, state->BrushFor(Rgb(p->control->ColorUsed())));
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      if (p->kind == Kind::Panel) state->PaintPanel(*p, dc);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_COMMAND:
      if (Peer* from = state->PeerOfWindow(reinterpret_cast<HWND>(lparam)))
        return state->Command(*from, HIWORD(wparam));
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:  // not WM_CTLCOLORBTN: push buttons keep the system's face
      if (Peer* from = state->PeerOfWindow(reinterpret_cast<HWND>(lparam)))
        return state->ControlColor(reinterpret_cast<HDC>(wparam), *from);
      break;
    case WM_DRAWITEM:
      if (state->DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))) return TRUE;
      break;
    case WM_LBUTTONUP:
      // A click on a panel where no child lies (the controls it covers are out of reach).
      if (p->kind == Kind::Panel && Application) {
        Application->InputClick(p->control, state->SecondOfDouble());
        state->dirty = true;
      }
      return 0;
    case WM_ACTIVATE:
      if (p->kind == Kind::Form && LOWORD(wparam) != WA_INACTIVE) {
        // The window got the keyboard: it goes to the control the framework has focused.
        p->focus_pending = true;
        state->ApplyFocus(*p);
        return 0;
      }
      break;
    case WM_CLOSE:
      // The close box, the system menu's Close and Alt+F4 ask the framework; it decides.
      if (p->kind == Kind::Form && Application) {
        Application->InputClose(static_cast<TForm*>(p->control));
        state->dirty = true;
      }
      return 0;
    default:
      break;
  }
  return ::DefWindowProcA(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK ImageProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = Win32Backend::State::instance;
  Peer* p = state ? state->PeerOfWindow(hwnd) : nullptr;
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
      state->PaintImage(*p, dc);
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

}  // namespace

// ---- sockets

bool Win32Backend::State::PollSockets() {
  if (!Application) return false;
  const auto& watches = Application->SocketWatches();
  // Every watched socket signals the one event; readiness already there is found by the poll below,
  // readiness that comes later sets the event and ends the wait.
  ::ResetEvent(socket_event);
  std::set<std::uintptr_t> wanted;
  for (const auto& w : watches) {
    long events = FD_CLOSE;
    if (w.events & kPollReadable) events |= FD_READ | FD_ACCEPT;
    if (w.events & kPollWritable) events |= FD_WRITE | FD_CONNECT;
    ::WSAEventSelect(static_cast<::SOCKET>(w.socket), socket_event, events);
    wanted.insert(w.socket);
  }
  for (std::uintptr_t s : selected_sockets)
    if (!wanted.count(s)) ::WSAEventSelect(static_cast<::SOCKET>(s), nullptr, 0);
  selected_sockets = std::move(wanted);
  if (watches.empty()) return false;
  std::vector<win::WSAPOLLFD> fds;
  std::vector<int> ids;
  for (const auto& w : watches) {
    fds.push_back(win::WSAPOLLFD{w.socket, w.events, 0});
    ids.push_back(w.id);
  }
  if (win::WSAPoll(fds.data(), fds.size(), 0) <= 0) return false;
  for (size_t i = 0; i < fds.size(); ++i)
    if (fds[i].revents) Application->SocketReady(ids[i], fds[i].revents);
  return true;
}

// ---- the backend

Win32Backend::Win32Backend(Clock& clock) : state_(std::make_unique<State>(clock)) {
  State::instance = state_.get();
  State& s = *state_;
  HDC screen = ::GetDC(nullptr);
  s.dpi = std::max(96, ::GetDeviceCaps(screen, LOGPIXELSY));
  ::ReleaseDC(nullptr, screen);
  s.socket_event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The program's icon is its resource 1; a program without one shows the system's.
  s.icon_large =
      static_cast<HICON>(::LoadImageA(s.module, MAKEINTRESOURCEA(1), IMAGE_ICON,
                                      ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0));
  s.icon_small =
      static_cast<HICON>(::LoadImageA(s.module, MAKEINTRESOURCEA(1), IMAGE_ICON,
                                      ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
  if (!s.icon_large) s.icon_large = ::LoadIconA(nullptr, IDI_APPLICATION);

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = s.module;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hIcon = s.icon_large;
  wc.hIconSm = s.icon_small;
  wc.lpfnWndProc = ApplicationProc;
  wc.lpszClassName = kApplicationClass;
  ::RegisterClassExA(&wc);
  wc.lpfnWndProc = ContainerProc;
  wc.lpszClassName = kFormClass;
  ::RegisterClassExA(&wc);
  wc.hIcon = wc.hIconSm = nullptr;
  wc.lpszClassName = kPanelClass;
  ::RegisterClassExA(&wc);
  wc.lpfnWndProc = ImageProc;
  wc.lpszClassName = kImageClass;
  ::RegisterClassExA(&wc);
}

Win32Backend::~Win32Backend() {
  State& s = *state_;
  for (std::uintptr_t socket : s.selected_sockets)
    ::WSAEventSelect(static_cast<::SOCKET>(socket), nullptr, 0);
  for (Peer* f : std::vector<Peer*>(s.forms))
    if (f->hwnd) {
      s.ForgetWindowsUnder(f->hwnd);
      ::DestroyWindow(f->hwnd);
      f->hwnd = nullptr;
    }
  for (Peer* p : s.peers) {
    if (p->bitmap) ::DeleteObject(p->bitmap);
    p->control->BackendPeer = nullptr;
    delete p;
  }
  if (s.application_window) ::DestroyWindow(s.application_window);
  for (auto& [key, font] : s.fonts) ::DeleteObject(font);
  for (auto& [color, brush] : s.brushes) ::DeleteObject(brush);
  if (s.socket_event) ::CloseHandle(s.socket_event);
  s.gdiplus.reset();
  for (const char* name : {kApplicationClass, kFormClass, kPanelClass, kImageClass})
    ::UnregisterClassA(name, s.module);
  State::instance = nullptr;
}

void Win32Backend::PrepareProcess() {
  // A drive without a medium (an empty card reader in the chooser) is an error the program reports
  // itself, not a system box that stops it.
  ::SetErrorMode(SEM_FAILCRITICALERRORS);
  // The manifest declares it too; a program without one (the tests) asks here.
  ::SetProcessDPIAware();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
}

void Win32Backend::Poll() {
  state_->SyncAll();
  // Inside a system message box the thread's queue is the box's loop's: its keys are the box's.
  if (!state_->box_pumps) state_->Pump();
  state_->PollSockets();
}

void Win32Backend::Wait(std::optional<Millis> deadline) {
  State& s = *state_;
  s.SyncAll();
  s.Pump();
  if (s.PollSockets()) return;
  if (Application && Application->PendingMessages() > 0) return;
  DWORD timeout = INFINITE;
  if (deadline) timeout = static_cast<DWORD>(std::clamp<Millis>(*deadline - s.clock.Now(), 0, 0x7FFFFFFF));
  DWORD handles = s.selected_sockets.empty() ? 0 : 1;
  // Input, a watched socket's readiness and the next timer end the wait; ticks are the framework's.
  ::MsgWaitForMultipleObjectsEx(handles, &s.socket_event, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  s.Pump();
  s.PollSockets();
}

void Win32Backend::FormShown(TForm& form) {
  State& s = *state_;
  Peer* p = s.EnsureFormPeer(form);
  if (!p->hwnd) return;
  s.ShowApplicationWindow();
  s.dirty = true;
  s.SyncAll();
  if (!form.Placed) {
    RECT r;
    ::GetWindowRect(p->hwnd, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = s.Scale(form.Left()), y = s.Scale(form.Top());
    if (form.Position == poScreenCenter) {
      RECT work;
      ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
      // Centred, but never with its caption or its left edge off the work area (a wide message box at
      // a high DPI may be wider than the screen).
      x = std::max(static_cast<int>(work.left),
                   static_cast<int>(work.left + (work.right - work.left - w) / 2));
      y = std::max(static_cast<int>(work.top), static_cast<int>(work.top + (work.bottom - work.top - h) / 2));
    }
    ::SetWindowPos(p->hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    form.Placed = true;
  }
  // A modal form stays above the form it interrupts: that form owns it while it is up (the window
  // manager keeps an owned window over its owner). Every other form the application's window owns.
  HWND owner = s.application_window;
  if (Application && Application->TopModalForm() == &form) {
    const auto& modal = Application->ModalForms();
    TForm* below = modal.size() > 1 ? modal[modal.size() - 2] : Application->MainForm();
    Peer* bp = below && below != &form ? PeerOf(*below) : nullptr;
    if (bp && bp->hwnd && ::IsWindowVisible(bp->hwnd)) owner = bp->hwnd;
  }
  if (reinterpret_cast<HWND>(::GetWindowLongPtrA(p->hwnd, GWLP_HWNDPARENT)) != owner)
    ::SetWindowLongPtrA(p->hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  s.EnableForms(nullptr);
  ::ShowWindow(p->hwnd, ::IsWindowEnabled(p->hwnd) ? SW_SHOW : SW_SHOWNA);
  if (::IsWindowEnabled(p->hwnd)) ::SetForegroundWindow(p->hwnd);
  p->focus_pending = true;
  s.ApplyFocus(*p);
}

void Win32Backend::FormHidden(TForm& form) {
  State& s = *state_;
  Peer* p = PeerOf(form);
  if (!p || !p->hwnd) return;
  // A modal form that goes lets the forms below take input first, so that Windows hands the activation
  // back to one of them rather than to another program.
  s.EnableForms(&form);
  ::ShowWindow(p->hwnd, SW_HIDE);
  s.ActivateTopForm(&form);
  s.RefocusAll();
}

void Win32Backend::ControlChanged(TControl& control) {
  State& s = *state_;
  s.dirty = true;
  // A control taken off its parent hides now: its parent's window may go before the next sync.
  Peer* p = PeerOf(control);
  if (p && p->hwnd && p->kind != Kind::Form && !control.Parent()) ::ShowWindow(p->hwnd, SW_HIDE);
}

void Win32Backend::ControlDestroyed(TControl& control) {
  Peer* p = PeerOf(control);
  if (!p) return;
  control.BackendPeer = nullptr;
  state_->DeletePeer(p);
}

void Win32Backend::FocusChanged(TForm& form, TWinControl*) {
  if (Peer* p = PeerOf(form)) p->focus_pending = true;
}

void Win32Backend::RepaintNow(TForm& form) {
  State& s = *state_;
  s.SyncAll();
  Peer* p = PeerOf(form);
  if (!p || !p->hwnd || !::IsWindowVisible(p->hwnd)) return;
  ::RedrawWindow(p->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ::GdiFlush();
}

void Win32Backend::ModalChanged() {
  State& s = *state_;
  s.EnableForms(nullptr);
  s.RefocusAll();
  if (!Application) return;
  if (TForm* top = Application->TopModalForm())
    if (Peer* p = PeerOf(*top); p && p->hwnd && ::IsWindowVisible(p->hwnd)) ::SetForegroundWindow(p->hwnd);
}

void Win32Backend::SocketWatchesChanged() {}

namespace {

constexpr UINT kBoxPumpMs = 50;  // the longest a socket's readiness waits while a system box is up
UINT_PTR box_timer = 0;

// Ends every dialog of the thread (the system's message boxes) as cancelled.
BOOL CALLBACK CancelDialog(HWND hwnd, LPARAM) {
  char name[16] = {};
  ::GetClassNameA(hwnd, name, sizeof name);
  if (lstrcmpA(name, "#32770") == 0) ::EndDialog(hwnd, IDCANCEL);
  return TRUE;
}

// Runs in the system box's modal loop: the framework's due ticks, socket notifications and whatever
// else waits in its queue are dispatched, as the framework's own nested loop would.
void CALLBACK BoxPump(HWND, UINT, UINT_PTR, DWORD) {
  auto* state = Win32Backend::State::instance;
  if (!state || !Application) return;
  ++state->box_pumps;
  Application->ProcessMessages();
  --state->box_pumps;
  if (Application->Terminated()) {
    ::EnumThreadWindows(::GetCurrentThreadId(), CancelDialog, 0);
    return;
  }
  state->ArmBoxPump();
}

}  // namespace

// Due again at the framework's next tick, and no later than kBoxPumpMs (sockets are polled).
void Win32Backend::State::ArmBoxPump() {
  Millis wait = kBoxPumpMs;
  if (Application)
    if (std::optional<Millis> due = Application->NextTimerDue())
      wait = std::clamp<Millis>(*due - clock.Now(), 0, wait);
  box_timer =
      ::SetTimer(nullptr, box_timer, static_cast<UINT>(std::max<Millis>(wait, USER_TIMER_MINIMUM)), BoxPump);
}

std::optional<int> Win32Backend::SystemMessageBox(const std::string& text, const std::string& caption,
                                                  unsigned flags) {
  State& s = *state_;
  s.SyncAll();  // the forms below take no input now
  // Owned by the form the person is in, so that it stays above it; before any form, by the
  // application's window, which gives it the taskbar entry.
  HWND owner = ::GetActiveWindow();
  Peer* active = s.PeerOfWindow(owner);
  if (!active || active->kind != Kind::Form || !::IsWindowVisible(owner)) {
    owner = nullptr;
    for (Peer* f : s.forms)
      if (f->hwnd && ::IsWindowVisible(f->hwnd)) owner = f->hwnd;
  }
  if (!owner) {
    s.ShowApplicationWindow();
    owner = s.application_window;
  }
  UINT_PTR outer_timer = box_timer;
  box_timer = 0;
  s.ArmBoxPump();
  UINT_PTR timer = box_timer;
  int answer = ::MessageBoxA(owner, text.c_str(), caption.c_str(), flags & (MB_TYPEMASK | MB_ICONMASK));
  ::KillTimer(nullptr, timer);
  box_timer = outer_timer;
  s.dirty = true;
  s.RefocusAll();
  return answer;
}

int Win32Backend::TextWidth(const TFont& font, const std::string& text) {
  State& s = *state_;
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, s.FontFor(font));
  SIZE size{};
  ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  // Back in the layout's pixels, rounded up so that the text fits.
  return (size.cx * 96 + s.dpi - 1) / s.dpi;
}

int Win32Backend::WorkAreaWidth() {
  RECT work;
  if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return 0;
  // In the layouts' pixels, rounded down so that what fits here fits on the screen.
  return (work.right - work.left) * 96 / state_->dpi;
}

}  // namespace ui
