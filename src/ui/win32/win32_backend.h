// The Win32 backend: one top-level window per form, owned by an application window that shows nothing
// and carries the application's title (the one taskbar entry), and a native child control per control. Input
// becomes messages through the application's input path; the framework keeps state, focus and tab
// order. Wait() blocks in MsgWaitForMultipleObjects on window messages, the watched sockets and the next
// timer. Message boxes are the system's. Layout pixels and fonts are scaled by the system DPI / 96. UI thread
// only; one per process.
#pragma once

#include <memory>

#include "ui/backend.h"
#include "ui/clock.h"
#include "ui/control_class_table.h"

namespace ui {

struct Win32ControlClass;  // win32_widgets.h
using Win32ControlClassTable = ControlClassTable<Win32ControlClass>;

class Win32Backend : public Backend {
 public:
  // `clock` is the application's clock (deadlines given to Wait are on it).
  explicit Win32Backend(Clock& clock);
  ~Win32Backend() override;

  // Declares the process DPI aware, turns the system's critical-error boxes off and loads the common
  // controls; call before the first window.
  static void PrepareProcess();

  // The backend's control classes, the standard ones registered: which native window stands for which
  // control class. A control of a class nobody registered gets no window.
  Win32ControlClassTable& ControlClasses();

  void Poll() override;
  void Wait(std::optional<Millis> deadline) override;
  void FormShown(TForm& form) override;
  void FormHidden(TForm& form) override;
  void ControlChanged(TControl& control) override;
  void ControlDestroyed(TControl& control) override;
  void FocusChanged(TForm& form, TWinControl* focused) override;
  void RepaintNow(TForm& form) override;
  void ModalChanged() override;
  void SocketWatchesChanged() override;
  // The system's MessageBoxA, owned by the active form (or the application's window before any form
  // shows); a thread timer keeps the framework's ticks and socket watches going in its modal loop.
  std::optional<int> SystemMessageBox(const std::string& text, const std::string& caption,
                                      unsigned flags) override;
  bool HasSystemMessageBox() const override { return true; }
  int TextWidth(const TFont& font, const std::string& text) override;
  int WorkAreaWidth() override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace ui
