/*
 * Implements ownership, parenting and the layout properties shared by every control. TComponent
 * keeps the components it owns and frees them when it is freed, while TControl separately tracks
 * its parent container, editing the parent's controls_ list directly as its friend. Every state
 * change reaches the backend through Changed(). Reachability, visibility and covering are worked
 * out by walking up the parent chain and across the siblings stacked later. ApplyProperty runs
 * from the most derived class down to TComponent: each level takes its own names and passes the
 * rest on, and a final false tells the loader the name is unknown.
 */
#include "ui/component.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/exceptions.h"
#include "ui/layout_value.h"

namespace ui {

// ---- TComponent

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  // Joining the owner's list is what makes the owner free this component later.
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  // Free owned components, last made first; each removes itself from our list.
  while (!components_.empty()) delete components_.back();
  // Leaving the owner's list matters in both cases. A direct delete must not leave a dangling
  // pointer, and the owner's freeing loop only ends because each child erases itself here.
  if (owner_) {
    auto& siblings = owner_->components_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

// Searches only the directly owned components, in creation order, so with duplicate names the
// earliest made one wins.
TComponent* TComponent::FindComponent(const std::string& name) const {
  for (TComponent* c : components_)
    if (c->Name == name) return c;
  return nullptr;
}

// Only "Name" is known here. Returning false ends the chain for a name that no class took.
bool TComponent::ApplyProperty(const std::string& name, const LayoutValue& value, FormSite&) {
  if (name == "Name") {
    Name = value.AsString();
    return true;
  }
  return false;
}

// ---- TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {}

// The backend drops its peer first, while the control is still whole. The form's focus is then
// cleared, so ActiveControl never names a freed control; a form skips this for itself.
// ~TWinControl has already detached any children by now.
TControl::~TControl() {
  if (Application) Application->GetBackend().ControlDestroyed(*this);
  if (FormSite* form = OwnerFormSite(); form && form != AsFormSite() && form->ActiveControl() == this)
    form->SetActiveControl(nullptr);
  SetParent(nullptr);
}

// A new parent appends the control to the end of its list, which puts it on top of the stacking
// order. Setting the same parent again returns early without calling Changed.
void TControl::SetParent(TWinControl* parent) {
  if (parent_ == parent) return;
  if (parent_) {
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  parent_ = parent;
  if (parent_) parent_->controls_.push_back(this);
  Changed();
}

// Walks to the topmost ancestor. When that ancestor is not a form, the result is null.
FormSite* TControl::OwnerFormSite() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  return c->AsFormSite();
}

TForm* TControl::OwnerForm() const {
  FormSite* form = OwnerFormSite();
  return form ? &form->AsForm() : nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  TRect r{left, top, width, height};
  if (r == bounds_) return;
  bounds_ = r;
  Changed();
}

// Adds the offset of each ancestor below the form; the form's own position is left out. Example: a
// control at (5,5) inside a panel at (10,20) on the form ends at (15,25).
TRect TControl::ClientRectOnForm() const {
  TRect r = bounds_;
  if (AsFormSite()) return TRect{0, 0, r.Width, r.Height};
  for (const TControl* p = parent_; p && !p->AsFormSite(); p = p->parent_) {
    r.Left += p->bounds_.Left;
    r.Top += p->bounds_.Top;
  }
  return r;
}

void TControl::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Changed();
  // Showing or hiding a panel changes what its siblings' controls can reach.
  if (parent_) parent_->Changed();
}

void TControl::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Changed();
}

void TControl::SetCaption(const std::string& text) {
  if (text_ == text) return;
  text_ = text;
  Changed();
  TextChanged();
}

// Does not compare with the old font, so it always calls Changed. Clearing parent_font_ makes
// FontUsed return this font from then on.
void TControl::SetFont(const TFont& font) {
  font_ = font;
  parent_font_ = false;
  Changed();
}

// Recurses up through each parent that also inherits. The first control that has its own font, or
// that has no parent, supplies it.
const TFont& TControl::FontUsed() const {
  if (parent_font_ && parent_) return parent_->FontUsed();
  return font_;
}

void TControl::SetColor(TColor color) {
  color_ = color;
  parent_color_ = false;
  Changed();
}

TColor TControl::ColorUsed() const {
  if (parent_color_ && parent_) return parent_->ColorUsed();
  return color_;
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

// At each level, only siblings after the node in the parent's list, stacked above it, can cover
// it. Both rectangles are in the same parent's coordinates. Example: an edit inside a panel that a
// later visible panel overlaps is covered, because that panel is checked against the edit's own
// panel.
bool TControl::IsCovered() const {
  for (const TControl* node = this; node->parent_; node = node->parent_) {
    const auto& siblings = node->parent_->Controls();
    auto it = std::find(siblings.begin(), siblings.end(), node);
    for (++it; it != siblings.end(); ++it) {
      const TControl* above = *it;
      if (above->visible_ && above->covers_below_ && above->bounds_.Intersects(node->bounds_)) return true;
    }
  }
  return false;
}

// The dynamic_cast limits hiding-when-covered to controls that take input; a covered label or
// image keeps its window.
bool TControl::ShowsWindow() const {
  return visible_ && !(dynamic_cast<const TWinControl*>(this) && IsCovered());
}

// Checks the cheap flags first, then covering, then the form. A control on no form is never
// reachable.
bool TControl::IsReachable() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_ || !c->enabled_) return false;
  if (IsCovered()) return false;
  FormSite* form = OwnerFormSite();
  return form && form->AcceptsInput();
}

void TControl::Changed() {
  if (Application) Application->GetBackend().ControlChanged(*this);
}

namespace {

// An integer is taken as a raw colour. An identifier must match one of the table's names exactly,
// or loading stops with the layout line.
TColor ParseColor(const LayoutValue& v) {
  if (v.kind == LayoutValue::Integer) return static_cast<TColor>(v.number);
  static const std::pair<const char*, TColor> kNames[] = {
      {"clBlack", clBlack},     {"clWhite", clWhite},    {"clNavy", clNavy},
      {"clTeal", clTeal},       {"clRed", clRed},        {"clGray", clGray},
      {"clSilver", clSilver},   {"clMaroon", clMaroon},  {"clBlue", clBlue},
      {"clGreen", clGreen},     {"clWindow", clWindow},  {"clWindowText", clWindowText},
      {"clBtnFace", clBtnFace}, {"clBtnText", clBtnText}};
  for (const auto& [name, color] : kNames)
    if (v.AsIdentifier() == name) return color;
  throw Exception("layout line " + std::to_string(v.line) + ": unknown colour " + v.text);
}

}  // namespace

// Geometry names only change the local copy r; the final comparison calls SetBounds, and so
// Changed, only when a value really moved. ParentFont and ParentColor set their flags without
// calling Changed.
bool TControl::ApplyProperty(const std::string& name, const LayoutValue& v, FormSite& form) {
  TRect r = bounds_;
  if (name == "Left")
    r.Left = v.AsInt();
  else if (name == "Top")
    r.Top = v.AsInt();
  else if (name == "Width")
    r.Width = v.AsInt();
  else if (name == "Height")
    r.Height = v.AsInt();
  else if (name == "Caption" || name == "Text")
    SetCaption(v.AsString());
  else if (name == "Visible")
    SetVisible(v.AsBool());
  else if (name == "Enabled")
    SetEnabled(v.AsBool());
  else if (name == "Color")
    SetColor(ParseColor(v));
  else if (name == "ParentFont")
    parent_font_ = v.AsBool();
  else if (name == "ParentColor")
    parent_color_ = v.AsBool();
  else if (name.rfind("Font.", 0) == 0) {
    // Starts from the control's own font and changes one field. SetFont also clears parent_font_,
    // so any Font.* line stops inheritance unless a later ParentFont line turns it back on.
    TFont f = font_;
    std::string field = name.substr(5);
    if (field == "Name")
      f.Name = v.AsString();
    else if (field == "Height")
      f.Height = v.AsInt();
    else if (field == "Color")
      f.Color = ParseColor(v);
    else if (field == "Charset")
      f.Charset = v.AsIdentifier() == "ANSI_CHARSET" ? ANSI_CHARSET : DEFAULT_CHARSET;
    else if (field == "Style") {
      // Every style missing from the set is cleared, not left as it was.
      f.Bold = v.HasItem("fsBold");
      f.Italic = v.HasItem("fsItalic");
      f.Underline = v.HasItem("fsUnderline");
    } else
      return false;
    SetFont(f);
  } else if (name == "OnClick") {
    // The handler must be registered with exactly this signature. A missing or differently typed
    // handler stops loading.
    OnClick = form.FindHandler<void(TObject*)>(v.AsIdentifier());
    if (!OnClick) throw Exception("layout line " + std::to_string(v.line) + ": no handler " + v.text);
  } else
    return TComponent::ApplyProperty(name, v, form);
  if (!(r == bounds_)) SetBounds(r.Left, r.Top, r.Width, r.Height);
  return true;
}

// ---- TWinControl

TWinControl::~TWinControl() {
  // Iterates over a copy because SetParent erases from controls_. Children are only detached here;
  // their owner frees them.
  for (TControl* c : std::vector<TControl*>(controls_)) c->SetParent(nullptr);
}

bool TWinControl::CanFocus() const { return TabStop && IsReachable(); }

bool TWinControl::Focused() const {
  FormSite* form = OwnerFormSite();
  return form && form->ActiveControl() == this;
}

// Does not check CanFocus; the form's SetActiveControl decides what to do with the request.
void TWinControl::SetFocus() {
  if (FormSite* form = OwnerFormSite()) form->SetActiveControl(this);
}

// Tab properties are taken here; everything else falls through to TControl.
bool TWinControl::ApplyProperty(const std::string& name, const LayoutValue& v, FormSite& form) {
  if (name == "TabOrder")
    TabOrder = v.AsInt();
  else if (name == "TabStop")
    TabStop = v.AsBool();
  else
    return TControl::ApplyProperty(name, v, form);
  return true;
}

}  // namespace ui
