// The native windows of the directory list (an owner-drawn list box: folder pictures, a step further in
// for each level of the path) and the drive box (a drop-down list), and their control classes.
#include <string>
#include <vector>

#include "ui/file_controls.h"
#include "ui/win32/win32_widgets.h"

// clang-format off
#include <windows.h>
#include "win/win32/undef_windows.h"
// clang-format on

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

void RegisterFileControlClasses() {
  RegisterWin32ControlClass<TDirectoryListBox>(DirectoryListClass());
  RegisterWin32ControlClass<TDriveComboBox>(DriveBoxClass());
}

}  // namespace ui
