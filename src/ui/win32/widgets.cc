// The native windows of the standard controls, and the table of control classes. Labels, edits, check
// boxes and buttons are the system's own controls; panels (panel.cc) and pictures (image.cc) are windows
// the backend draws.
// Each class turns its window's notifications into the application's input messages.
#include <algorithm>
#include <memory>
#include <string>

#include "ui/application.h"
#include "ui/control_keys.h"
#include "ui/controls.h"
#include "ui/typing_reconciler.h"
#include "ui/win32/win32_widgets.h"
#include "win/codepage.h"

#include "win/win32/windows_api.h"

namespace ui {

// ---- windows and their texts

namespace {

// `text` in the code page, as the wide text of a Unicode window.
std::wstring WideText(const std::string& text) {
  std::u16string wide = win::MultiByteToWideChar(CP_ACP, text);
  return std::wstring(wide.begin(), wide.end());
}

}  // namespace

std::string WindowText(HWND hwnd, bool* lost) {
  int length = ::GetWindowTextLengthW(hwnd);
  std::u16string text(static_cast<size_t>(std::max(0, length)) + 1, u'\0');
  int got = ::GetWindowTextW(hwnd, reinterpret_cast<wchar_t*>(text.data()), length + 1);
  text.resize(static_cast<size_t>(std::max(0, got)));
  return win::WideCharToMultiByte(CP_ACP, text, lost);
}

void Win32Context::SetText(Win32Peer& p, const std::string& text) {
  setting_text = true;
  if (::IsWindowUnicode(p.hwnd))
    ::SetWindowTextW(p.hwnd, WideText(text).c_str());
  else
    ::SetWindowTextA(p.hwnd, text.c_str());
  setting_text = false;
  p.text = text;
}

HWND CreateChildWindow(Win32Context& context, Win32Peer& p, HWND parent, const ChildWindowSpec& spec) {
  TControl& c = *p.control;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | spec.style;
  TRect r = c.BoundsRect();
  int height = context.Scale(r.Height) + spec.extra_height;
  std::string text = spec.with_caption ? c.Caption() : std::string();
  context.setting_text = true;
  HWND hwnd =
      spec.unicode
          ? ::CreateWindowExW(spec.ex_style, WideText(spec.window_class).c_str(), WideText(text).c_str(),
                              style, context.Scale(r.Left), context.Scale(r.Top), context.Scale(r.Width),
                              height, parent, nullptr, context.module, nullptr)
          : ::CreateWindowExA(spec.ex_style, spec.window_class, text.c_str(), style, context.Scale(r.Left),
                              context.Scale(r.Top), context.Scale(r.Width), height, parent, nullptr,
                              context.module, nullptr);
  context.setting_text = false;
  if (!hwnd) return nullptr;
  p.text = text;
  p.hwnd = hwnd;
  context.by_hwnd[hwnd] = &p;
  return hwnd;
}

namespace {

// The window shows the control's caption.
void SyncCaption(Win32Context& context, Win32Peer& p) {
  if (p.control->Caption() != p.text) context.SetText(p, p.control->Caption());
}

// Clicks of a button or a check box (BN_CLICKED) are the framework's clicks.
void ButtonCommand(Win32Context& context, Win32Peer& p, int code) {
  if (code == BN_CLICKED) Application->InputClick(p.control, context.SecondOfDouble());
}

// Text the system draws over the parent's face: the background shows through.
TColor TransparentText(TControl& c, HDC dc) {
  ::SetBkMode(dc, TRANSPARENT);
  return c.ColorUsed();
}

// ---- labels

Win32ControlClass LabelClass() {
  Win32ControlClass c;
  c.create = [](Win32Context& context, Win32Peer& p, HWND parent) {
    auto& label = static_cast<TLabel&>(*p.control);
    ChildWindowSpec spec{"STATIC", SS_NOPREFIX};
    spec.with_caption = true;
    if (label.Alignment == taCenter)
      spec.style |= SS_CENTER;
    else if (label.Alignment == taRightJustify)
      spec.style |= SS_RIGHT;
    else
      spec.style |= label.WordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
    // Without a click handler the label lets clicks through to what lies below, as a drawn one does.
    if (label.OnClick) spec.style |= SS_NOTIFY;
    return CreateChildWindow(context, p, parent, spec);
  };
  c.place = [](Win32Context& context, Win32Peer& p, WindowBounds& bounds) {
    // A label that does not wrap shows all of its text, as one that sizes itself to its text does: the
    // layout's size was taken with the designer's font, and the one here may be a pixel or two wider.
    auto& label = static_cast<TLabel&>(*p.control);
    if (label.WordWrap || label.Caption().empty()) return;
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, context.FontFor(label.FontUsed()));
    RECT r{0, 0, 0, 0};
    ::DrawTextA(dc, label.Caption().c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    int designed = bounds.w;
    bounds.w = std::max(bounds.w, static_cast<int>(r.right) + 1);
    bounds.h = std::max(bounds.h, static_cast<int>(r.bottom));
    // It grows away from the side it is aligned to.
    if (label.Alignment == taCenter) bounds.x -= (bounds.w - designed) / 2;
    if (label.Alignment == taRightJustify) bounds.x -= bounds.w - designed;
  };
  c.sync = SyncCaption;
  c.command = [](Win32Context& context, Win32Peer& p, int code) {
    // A label with a click handler takes double clicks: its second click comes as STN_DBLCLK.
    if (code == STN_CLICKED || code == STN_DBLCLK)
      Application->InputClick(p.control, context.SecondOfDouble());
  };
  c.color = [](TControl& control, HDC dc) {
    // Transparent: the parent's colour shows through.
    TColor background = control.ColorUsed();
    if (static_cast<TLabel&>(control).Transparent && control.Parent())
      background = control.Parent()->ColorUsed();
    ::SetBkMode(dc, TRANSPARENT);
    return background;
  };
  return c;
}

// ---- one-line edits and the memo

// What the backend keeps for an edit: its window and the TEdit kept in step while typing travels.
struct EditPeer : Win32Peer {
  TypingReconciler typing;
};

Win32ControlClass EditClass() {
  // A one-line edit is a Unicode window: what the person types reaches it whole, and reading it back
  // can tell a character the code page lacks from a '?' that was typed (an ANSI edit would have
  // changed the first into '?' or a look-alike letter already).
  ChildWindowSpec spec{"EDIT", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
  spec.with_caption = true;
  spec.unicode = true;
  Win32ControlClass c = WindowClass<EditPeer>(spec);
  c.create = [](Win32Context& context, Win32Peer& p, HWND parent) {
    HWND hwnd = CreateChildWindow(context, p, parent, p.control_class->window);
    if (hwnd) static_cast<EditPeer&>(p).typing = TypingReconciler(p.text);
    return hwnd;
  };
  c.sync = [](Win32Context& context, Win32Peer& peer) {
    auto& p = static_cast<EditPeer&>(peer);
    auto& edit = static_cast<TEdit&>(*p.control);
    bool read_only = (::GetWindowLongPtrA(p.hwnd, GWL_STYLE) & ES_READONLY) != 0;
    if (read_only != edit.ReadOnly) ::SendMessageA(p.hwnd, EM_SETREADONLY, edit.ReadOnly, 0);
    ::SendMessageA(p.hwnd, EM_LIMITTEXT, static_cast<WPARAM>(edit.MaxLength > 0 ? edit.MaxLength : 0), 0);
    const std::string& text = edit.Text();
    if (!p.typing.ShowControlText(text, Application && Application->PendingMessages() > 0)) return;
    if (WindowText(p.hwnd) != text) context.SetText(p, text);
  };
  c.command = [](Win32Context&, Win32Peer& peer, int code) {
    if (code != EN_CHANGE) return;
    auto& p = static_cast<EditPeer&>(peer);
    bool lost = false;
    std::string text = WindowText(p.hwnd, &lost);
    p.typing.Typed(text);
    Application->InputText(static_cast<TEdit*>(p.control), text, std::string::npos, lost);
  };
  c.owns_key = [](Win32Peer&, Key key) { return EditKeepsKey(key); };
  // Focus from the keyboard or from code selects an edit's whole text; a click places the caret.
  c.focused = [](Win32Peer& p) { ::SendMessageA(p.hwnd, EM_SETSEL, 0, -1); };
  return c;
}

Win32ControlClass MemoClass() {
  Win32ControlClass c;
  c.create = [](Win32Context& context, Win32Peer& p, HWND parent) {
    auto& memo = static_cast<TMemo&>(*p.control);
    ChildWindowSpec spec{"EDIT", ES_MULTILINE | ES_AUTOVSCROLL, WS_EX_CLIENTEDGE};
    if (memo.ReadOnly) spec.style |= ES_READONLY;
    if (memo.ScrollBars == ssVertical || memo.ScrollBars == ssBoth) spec.style |= WS_VSCROLL;
    if (memo.ScrollBars == ssHorizontal || memo.ScrollBars == ssBoth) spec.style |= WS_HSCROLL;
    if (!memo.WordWrap) spec.style |= ES_AUTOHSCROLL;
    return CreateChildWindow(context, p, parent, spec);
  };
  c.sync = [](Win32Context& context, Win32Peer& p) {
    std::string text;
    const auto& lines = static_cast<TMemo&>(*p.control).Lines();
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    if (text != p.text) context.SetText(p, text);
  };
  c.owns_key = [](Win32Peer&, Key key) { return MemoKeepsKey(key); };
  return c;
}

// ---- check boxes and buttons

Win32ControlClass CheckBoxClass() {
  // Not an automatic check box: the framework toggles it, the window shows what it says.
  ChildWindowSpec spec{"BUTTON", BS_CHECKBOX};
  spec.with_caption = true;
  Win32ControlClass c = WindowClass(spec);
  c.sync = [](Win32Context& context, Win32Peer& p) {
    SyncCaption(context, p);
    WPARAM checked = static_cast<TCheckBox&>(*p.control).Checked() ? BST_CHECKED : BST_UNCHECKED;
    if (static_cast<WPARAM>(::SendMessageA(p.hwnd, BM_GETCHECK, 0, 0)) != checked)
      ::SendMessageA(p.hwnd, BM_SETCHECK, checked, 0);
  };
  c.command = ButtonCommand;
  c.color = TransparentText;
  return c;
}

Win32ControlClass ButtonClass() {
  Win32ControlClass c;
  c.create = [](Win32Context& context, Win32Peer& p, HWND parent) {
    bool default_button = static_cast<TButton&>(*p.control).Default;
    ChildWindowSpec spec{"BUTTON", static_cast<DWORD>(default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON)};
    spec.with_caption = true;
    return CreateChildWindow(context, p, parent, spec);
  };
  c.sync = SyncCaption;
  c.command = ButtonCommand;
  c.color = TransparentText;
  return c;
}

}  // namespace

void RegisterStandardControlClasses(Win32ControlClassTable& classes) {
  classes.Register<TLabel>(LabelClass());
  classes.Register<TEdit>(EditClass());
  classes.Register<TCheckBox>(CheckBoxClass());
  classes.Register<TButton>(ButtonClass());
  classes.Register<TPanel>(PanelClass());
  classes.Register<TImage>(ImageClass());
  classes.Register<TMemo>(MemoClass());
}

}  // namespace ui
