// The native windows of the directory list (an owner-drawn list box: folder pictures, a step further in
// for each level of the path) and the drive box (a drop-down list), and their control classes.
#include <algorithm>
#include <string>
#include <vector>

#include "ui/file_controls.h"
#include "ui/win32/win32_widgets.h"

#include "win/win32/windows_api.h"

namespace ui {

namespace {

constexpr int kDropDownRows = 8;  // entries a drive box shows when dropped

// What the backend keeps for a list: the entries and the directory the window shows.
struct ListPeer : Win32Peer {
  std::vector<std::string> items;
  std::string directory;
};

void SetItemHeight(Win32Context& context, Win32Peer& p) {
  ::SendMessageA(p.hwnd, LB_SETITEMHEIGHT, 0,
                 context.Scale(static_cast<TDirectoryListBox&>(*p.control).ItemHeight));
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

// One entry of the directory list: a folder, open down the path, a step further in for each level, and
// the name, highlighted when selected.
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

Win32ControlClass DirectoryListClass() {
  Win32ControlClass c;
  c.new_peer = []() -> std::unique_ptr<Win32Peer> { return std::make_unique<ListPeer>(); };
  c.create = [](Win32Context& context, Win32Peer& p, HWND parent) {
    ChildWindowSpec spec{"LISTBOX",
                         LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL,
                         WS_EX_CLIENTEDGE};
    HWND hwnd = CreateChildWindow(context, p, parent, spec);
    if (hwnd) SetItemHeight(context, p);
    return hwnd;
  };
  c.font_changed = SetItemHeight;
  c.sync = [](Win32Context&, Win32Peer& peer) {
    auto& p = static_cast<ListPeer&>(peer);
    auto& list = static_cast<TDirectoryListBox&>(*p.control);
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
  };
  c.command = [](Win32Context&, Win32Peer& p, int code) {
    int index = static_cast<int>(::SendMessageA(p.hwnd, LB_GETCURSEL, 0, 0));
    auto& list = static_cast<TDirectoryListBox&>(*p.control);
    if (code == LBN_SELCHANGE && index >= 0) list.UserSelect(index);
    if (code == LBN_DBLCLK && index >= 0) list.UserDoubleClick(index);
  };
  c.draw_item = [](Win32Context& context, Win32Peer& p, const DRAWITEMSTRUCT& item) {
    DrawDirectoryEntry(context, static_cast<TDirectoryListBox&>(*p.control), static_cast<ListPeer&>(p).items,
                       item);
  };
  return c;
}

bool Dropped(const Win32Peer& p) { return ::SendMessageA(p.hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0; }

Win32ControlClass DriveBoxClass() {
  Win32ControlClass c;
  c.new_peer = []() -> std::unique_ptr<Win32Peer> { return std::make_unique<ListPeer>(); };
  c.create = [](Win32Context& context, Win32Peer& p, HWND parent) {
    ChildWindowSpec spec{"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL};
    // A drop-down list's window height includes its list.
    spec.extra_height = context.Scale(16 * kDropDownRows);
    return CreateChildWindow(context, p, parent, spec);
  };
  c.place = [](Win32Context&, Win32Peer& p, WindowBounds& bounds) {
    RECT now;
    ::GetWindowRect(p.hwnd, &now);
    bounds.h = now.bottom - now.top;  // the box keeps the height its font gives it
    if (Dropped(p)) bounds.h = 0;
  };
  c.sync = [](Win32Context&, Win32Peer& peer) {
    auto& p = static_cast<ListPeer&>(peer);
    auto& box = static_cast<TDriveComboBox&>(*p.control);
    std::vector<std::string> items = box.Items();
    if (items != p.items) {
      p.items = items;
      ::SendMessageA(p.hwnd, CB_RESETCONTENT, 0, 0);
      for (const auto& item : p.items)
        ::SendMessageA(p.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    // An open list belongs to the user until it closes.
    if (Dropped(p)) return;
    if (::SendMessageA(p.hwnd, CB_GETCURSEL, 0, 0) != box.ItemIndex())
      ::SendMessageA(p.hwnd, CB_SETCURSEL, static_cast<WPARAM>(box.ItemIndex()), 0);
  };
  c.command = [](Win32Context&, Win32Peer& p, int code) {
    if (code != CBN_SELENDOK) return;
    int index = static_cast<int>(::SendMessageA(p.hwnd, CB_GETCURSEL, 0, 0));
    if (index >= 0) static_cast<TDriveComboBox&>(*p.control).UserSelect(index);
  };
  // An open drop-down list takes every key until it closes.
  c.owns_key = [](Win32Peer& p, Key) { return Dropped(p); };
  return c;
}

}  // namespace

void RegisterFileControlClasses(Win32ControlClassTable& classes) {
  classes.Register<TDirectoryListBox>(DirectoryListClass());
  classes.Register<TDriveComboBox>(DriveBoxClass());
}

}  // namespace ui
