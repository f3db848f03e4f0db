// The base of everything on a form: TComponent (named, freed by its owner), TControl (a rectangle on a
// parent with text, font, colour, visibility and enabled state) and FormSite, what they ask of their form.
// A control owns its state; the backend draws it, told of every change. Nothing here blocks or pumps.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/graphics.h"

namespace ui {

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

class TComponent;
class TForm;
class TWinControl;
struct LayoutValue;

// Keys the framework gives a meaning to.
enum class Key { Tab, ShiftTab, Enter, Escape, Space, Up, Down, Left, Right, Home, End, PageUp, PageDown };

// What the core asks of a form: the focus it keeps, whether it takes input, what the user's keys and
// close requests do there, and the handlers and fields its layout binds. TForm implements it, so that
// controls, the layout loader and the application reach forms without depending on them.
class FormSite {
 public:
  virtual TForm& AsForm() = 0;
  virtual TWinControl& AsControl() = 0;

  virtual void ShowForm() = 0;
  // True when the form takes input: visible and not below a modal form.
  virtual bool AcceptsInput() const = 0;
  // The control with the focus on the form, or null.
  virtual TWinControl* ActiveControl() const = 0;
  virtual void SetActiveControl(TWinControl* control) = 0;
  // What a key does on the form once its message is dispatched: Tab moves the focus, the focused
  // control or a default or cancel button may take it, else it goes to the focused control.
  virtual void KeyPressed(Key key) = 0;
  // The close box, the system menu's Close or Alt+F4, once dispatched.
  virtual void CloseRequested() = 0;

  // The handler registered under `name` for events of signature Sig, or null.
  template <class Sig>
  std::function<Sig> FindHandler(const std::string& name) const {
    const auto* f = std::any_cast<std::function<Sig>>(FindHandlerEntry(name));
    return f ? *f : nullptr;
  }
  bool HasHandler(const std::string& name) const { return FindHandlerEntry(name) != nullptr; }
  // Called by the layout loader for every component it creates: stores it in the form's field of that
  // name, if any. False when the field is of another class.
  virtual bool BindComponent(const std::string& name, TComponent* component) = 0;

 protected:
  ~FormSite() = default;
  virtual const std::any* FindHandlerEntry(const std::string& name) const = 0;
};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  std::string Name;
  TComponent* Owner() const { return owner_; }
  const std::vector<TComponent*>& Components() const { return components_; }
  TComponent* FindComponent(const std::string& name) const;

  // Creates a component owned by this one.
  template <class T, class... Args>
  T* Make(Args&&... args) {
    return new T(this, std::forward<Args>(args)...);
  }

  // Sets one property from a layout. False when the property is unknown to the class. Event
  // properties are resolved through `form`'s handler table.
  virtual bool ApplyProperty(const std::string& name, const LayoutValue& value, FormSite& form);
  // Called once every property of the layout has been applied.
  virtual void Loaded() {}

  // Expires when the component is freed: work queued for it (input, notifications) checks it first.
  std::weak_ptr<const void> Lifetime() const { return lifetime_; }

 private:
  TComponent* owner_;
  std::vector<TComponent*> components_;  // owned; freed in reverse order
  std::shared_ptr<const char> lifetime_ = std::make_shared<const char>('\0');
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);
  // The form the control is on (itself for a form), or null.
  TForm* OwnerForm() const;
  FormSite* OwnerFormSite() const;
  // A form answers with itself; every other control with null.
  virtual FormSite* AsFormSite() const { return nullptr; }

  TRect BoundsRect() const { return bounds_; }
  void SetBounds(int left, int top, int width, int height);
  int Left() const { return bounds_.Left; }
  int Top() const { return bounds_.Top; }
  int Width() const { return bounds_.Width; }
  int Height() const { return bounds_.Height; }
  // The rectangle in the form's client coordinates.
  TRect ClientRectOnForm() const;

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // Caption of labels, buttons, panels and forms; text of edits. One string, as the system keeps it.
  const std::string& Caption() const { return text_; }
  void SetCaption(const std::string& text);
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text) { SetCaption(text); }

  // The font as set; FontUsed() follows the parent's while ParentFont is true.
  TFont Font() const { return font_; }
  void SetFont(const TFont& font);
  const TFont& FontUsed() const;
  bool ParentFont() const { return parent_font_; }

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TColor ColorUsed() const;

  TNotifyEvent OnClick;
  // What a click on the control does (fires OnClick; subclasses add their own behaviour first).
  virtual void Click();

  // True when the user can reach the control now: it and its parents are visible and enabled, no
  // visible panel above it covers it, and its form takes input (no modal dialog over it).
  bool IsReachable() const;
  // True when a visible covering control (a panel) stacked above the control, or above one of its
  // parents, overlaps it.
  bool IsCovered() const;
  // Whether a backend shows the control's window: visible, and, for a control that takes input, not
  // covered (a covered control stays visible to the framework, but neither Tab nor the mouse may reach
  // it; pictures and labels stay, the panel above hides them).
  bool ShowsWindow() const;
  // Visible with all its parents (as a person would see it, panels aside).
  bool Showing() const;

  bool ApplyProperty(const std::string& name, const LayoutValue& value, FormSite& form) override;

  // Tells the backend the control's state changed, so it redraws it.
  void Changed();

  // A backend keeps its own object for the control here.
  void* BackendPeer = nullptr;

 protected:
  virtual void TextChanged() {}
  // Controls of a class that sets this (panels) hide what lies below them from the user: the controls
  // they overlap, stacked under them, are covered.
  bool covers_below_ = false;

 private:
  TWinControl* parent_ = nullptr;
  TRect bounds_;
  bool visible_ = true;
  bool enabled_ = true;
  std::string text_;
  TFont font_;
  bool parent_font_ = true;
  TColor color_ = clBtnFace;
  bool parent_color_ = true;
};

// A control that can hold the focus and other controls.
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  ~TWinControl() override;

  // Children, bottom of the stacking order first.
  const std::vector<TControl*>& Controls() const { return controls_; }

  int TabOrder = -1;
  bool TabStop = false;

  // True when the control takes the focus: a tab stop that is reachable.
  virtual bool CanFocus() const;
  bool Focused() const;
  void SetFocus();
  // A key the form did not take (arrows, Home, ...) goes to the focused control.
  virtual void KeyDown(Key) {}
  // Whether `key` clicks the control when it has the focus (Space a check box, Enter a button).
  virtual bool ClickedByKey(Key) const { return false; }
  // Whether `key` clicks the control wherever the focus is on its form (a default or cancel button).
  virtual bool ClickedByFormKey(Key) const { return false; }
  // What typing does: the text becomes `text` (Windows-1252) with the insertion point after `caret`
  // characters (npos: at the end). `lost_characters`: some of what was typed was outside the code page
  // and became '?'. Controls that take typed text (edits) override it; the others ignore it.
  virtual void UserEdit(const std::string& /*text*/, size_t /*caret*/ = std::string::npos,
                        bool /*lost_characters*/ = false) {}

  bool ApplyProperty(const std::string& name, const LayoutValue& value, FormSite& form) override;

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
};

}  // namespace ui
