// Inside the Win32 backend: what it keeps (State), shared by the files that make and sync windows, run
// the window procedures of the forms, panels, pictures and the taskbar entry, and pump a system box.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "ui/application.h"
#include "ui/forms.h"
#include "ui/win32/win32_backend.h"
#include "ui/win32/win32_widgets.h"

#include "win/win32/windows_api.h"

namespace ui {

// What the backend keeps for a form.
struct FormPeer : Win32Peer {
  FormPeer() { is_form = true; }
  bool focus_pending = false;  // the framework moved the focus and the window has not followed
};

inline FormPeer* AsForm(Win32Peer* p) { return p && p->is_form ? static_cast<FormPeer*>(p) : nullptr; }

inline Win32Peer* PeerOf(const TControl& control) { return static_cast<Win32Peer*>(control.BackendPeer); }

inline constexpr char kApplicationClass[] = "VantiroSetupApplication";

// The window procedures of the windows the backend registers classes for.
LRESULT CALLBACK ApplicationProc(HWND, UINT, WPARAM, LPARAM);  // taskbar_window.cc
LRESULT CALLBACK FormProc(HWND, UINT, WPARAM, LPARAM);         // form_window.cc
LRESULT CALLBACK PanelProc(HWND, UINT, WPARAM, LPARAM);        // panel.cc
LRESULT CALLBACK ImageProc(HWND, UINT, WPARAM, LPARAM);        // image.cc

struct Win32Backend::State : Win32Context {
  explicit State(Clock& c) : clock(c) { module = ::GetModuleHandleA(nullptr); }

  Clock& clock;
  Win32ControlClassTable control_classes;
  HWND application_window = nullptr;
  HICON icon_large = nullptr, icon_small = nullptr;
  std::vector<FormPeer*> forms;  // forms that have a window
  std::set<Win32Peer*> peers;
  HWND last_focus = nullptr;
  // The latest left-button press, by the system's time and screen place, and whether it was the
  // second (or later) press of a double click (`in_press` and `second_press` are the context's).
  DWORD press_time = 0;
  POINT press_at{};
  bool pressed_before = false;
  std::set<WPARAM> keys_taken;  // key presses given to the framework: their releases are ours too
  HANDLE socket_event = nullptr;
  std::set<std::uintptr_t> selected_sockets;  // sockets tied to socket_event
  int box_pumps = 0;       // the framework's messages being dispatched from inside a system message box
  UINT_PTR box_timer = 0;  // the thread timer that pumps the framework's messages inside a system box

  static State* instance;  // window procedures have no other way in

  void EnsureApplicationWindow();
  void ShowApplicationWindow();
  Win32Peer* EnsurePeer(TControl& control);
  FormPeer* EnsureFormPeer(TForm& form);
  void DeletePeer(Win32Peer* peer);
  void ForgetWindowsUnder(HWND hwnd);

  void SyncAll();
  void SyncForm(FormPeer& form_peer);
  void SyncChildren(TWinControl& parent, HWND parent_window);
  void SyncControl(Win32Peer& peer);
  void ApplyFocus(FormPeer& form_peer);
  void RefocusAll() {
    for (FormPeer* f : forms) f->focus_pending = true;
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
  bool TakeKey(const MSG& msg);
  void NoticeFocus();
  bool PollSockets();

  // The messages a window that holds controls' windows handles for them and for itself (its
  // background, its painting, its children's notifications, colours and owner-drawn entries). False
  // for any other message.
  bool ContainerMessage(HWND hwnd, Win32Peer& peer, UINT message, WPARAM wparam, LPARAM lparam,
                        LRESULT& result);
  LRESULT Command(Win32Peer& peer, int code);
  LRESULT ControlColor(HDC dc, Win32Peer& peer);
  bool DrawItem(const DRAWITEMSTRUCT& item);
};

}  // namespace ui
