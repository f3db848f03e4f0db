/*
 * Implements the concrete controls on top of TControl and TWinControl. Each constructor sets its
 * defaults: tab stop, window colour, or covering. Each ApplyProperty takes its own layout names
 * and hands the rest to its base. The click, key and typing hooks carry out what the form
 * dispatches. TEdit tells typing apart from text set by code through flags raised around SetText;
 * TextChanged reads them, and SetCaption calls it only when the text really differs.
 */
#include "ui/controls.h"

#include <algorithm>

#include "ui/exceptions.h"
#include "ui/forms.h"
#include "ui/layout_value.h"
#include "ui/resources.h"
#include "ui/text_lines.h"

namespace ui {

// ---- TLabel

TLabel::TLabel(TComponent* owner) : TControl(owner) {}

bool TLabel::ApplyProperty(const std::string& name, const LayoutValue& v, FormSite& form) {
  // Any Alignment identifier other than taCenter or taRightJustify gives left alignment.
  if (name == "Transparent")
    Transparent = v.AsBool();
  else if (name == "WordWrap")
    WordWrap = v.AsBool();
  else if (name == "AutoSize")
    (void)v.AsBool();  // sizes come from the layout as given
  else if (name == "Alignment")
    Alignment = v.AsIdentifier() == "taCenter"         ? taCenter
                : v.AsIdentifier() == "taRightJustify" ? taRightJustify
                                                       : taLeftJustify;
  else
    return TControl::ApplyProperty(name, v, form);
  return true;
}

// ---- TEdit

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
  // SetColor also clears parent_color_, so an edit keeps the window colour rather than its
  // parent's, unless the layout sets ParentColor.
  TabStop = true;
  SetColor(clWindow);
}

// Typing into a read-only edit is dropped. MaxLength of zero or less means no limit; otherwise
// bytes are cut. Example: MaxLength 5 with "abcdefg" and caret 7 keeps "abcde" with the caret
// clipped to 5.
void TEdit::UserEdit(const std::string& text, size_t caret, bool lost_characters) {
  if (ReadOnly) return;
  std::string kept = MaxLength > 0 && static_cast<int>(text.size()) > MaxLength
                         ? text.substr(0, static_cast<size_t>(MaxLength))
                         : text;
  typed_caret_ = std::min(caret, kept.size());
  // typing_ makes TextChanged place the selection at the typed caret rather than at 0.
  typing_ = true;
  // A '?' left by a lost character is shown as '?', and later typing cannot tell it from one the person
  // typed: the mark stays while the text holds a '?'.
  SetTextLosing(kept, lost_characters || (lost_characters_ && kept.find('?') != std::string::npos));
  typing_ = false;
  sel_start_ = typed_caret_;  // also when the text stayed as it was
}

void TEdit::SetTextLosing(const std::string& text, bool lost_characters) {
  // marking_ keeps TextChanged from clearing the flag just set. When the text is unchanged,
  // TextChanged is not called, but the flag is still updated.
  lost_characters_ = lost_characters;  // before the change, so that OnChange sees it
  marking_ = true;
  SetText(text);
  marking_ = false;
}

// With marking_ down, the text came from code: the lost-character mark is cleared and the
// insertion point goes to the start.
void TEdit::TextChanged() {
  if (!marking_) lost_characters_ = false;  // code set a text of its own
  sel_start_ = typing_ ? typed_caret_ : 0;
  if (OnChange) OnChange(this);
}

bool TEdit::ApplyProperty(const std::string& name, const LayoutValue& v, FormSite& form) {
  if (name == "ReadOnly")
    ReadOnly = v.AsBool();
  else if (name == "MaxLength")
    MaxLength = v.AsInt();
  else if (name == "OnChange")
    OnChange = form.FindHandler<void(TObject*)>(v.AsIdentifier());
  else
    return TWinControl::ApplyProperty(name, v, form);
  return true;
}

// ---- TCheckBox

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) { TabStop = true; }

bool TCheckBox::ClickedByKey(Key key) const { return key == Key::Space; }

void TCheckBox::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Changed();
}

// The box toggles before OnClick runs, so the handler sees the new state.
void TCheckBox::Click() {
  SetChecked(!checked_);
  TControl::Click();
}

bool TCheckBox::ApplyProperty(const std::string& name, const LayoutValue& v, FormSite& form) {
  // The identifiers cbChecked and cbUnchecked are recognised; any other value goes through AsBool.
  if (name == "Checked" || name == "State") {
    SetChecked(v.kind == LayoutValue::Identifier && v.text == "cbChecked"     ? true
               : v.kind == LayoutValue::Identifier && v.text == "cbUnchecked" ? false
                                                                              : v.AsBool());
  } else
    return TWinControl::ApplyProperty(name, v, form);
  return true;
}

// ---- TButton

TButton::TButton(TComponent* owner) : TWinControl(owner) { TabStop = true; }

bool TButton::ClickedByKey(Key key) const { return key == Key::Enter || key == Key::Space; }

bool TButton::ClickedByFormKey(Key key) const {
  return (key == Key::Enter && Default) || (key == Key::Escape && Cancel);
}

// The form's modal result is set before OnClick runs. mrNone marks an ordinary button that closes
// nothing.
void TButton::Click() {
  if (ModalResult != mrNone)
    if (TForm* form = OwnerForm()) form->SetModalResult(ModalResult);
  TControl::Click();
}

bool TButton::ApplyProperty(const std::string& name, const LayoutValue& v, FormSite& form) {
  if (name == "Default")
    Default = v.AsBool();
  else if (name == "Cancel")
    Cancel = v.AsBool();
  else if (name == "ModalResult")
    ModalResult = v.AsInt();
  else if (name == "Kind" || name == "Glyph.Resource")
    (void)v;  // no stock glyphs here
  else
    return TWinControl::ApplyProperty(name, v, form);
  return true;
}

// ---- TPanel

TPanel::TPanel(TComponent* owner) : TWinControl(owner) { covers_below_ = true; }

// An unknown bevel identifier gives bvRaised. Changed runs only after BevelOuter, since the base
// path returns early.
bool TPanel::ApplyProperty(const std::string& name, const LayoutValue& v, FormSite& form) {
  if (name == "BevelOuter") {
    const std::string& b = v.AsIdentifier();
    BevelOuter = b == "bvNone" ? bvNone : b == "bvLowered" ? bvLowered : bvRaised;
  } else
    return TWinControl::ApplyProperty(name, v, form);
  Changed();
  return true;
}

// ---- TImage

TImage::TImage(TComponent* owner) : TControl(owner) {}

// The resource's name is kept alongside the picture looked up for it.
void TImage::SetPicture(const std::string& resource_name) {
  picture_ = FindResource(resource_name);
  picture_name_ = resource_name;
  Changed();
}

bool TImage::ApplyProperty(const std::string& name, const LayoutValue& v, FormSite& form) {
  if (name == "Picture.Resource")
    SetPicture(v.AsString());
  else
    return TControl::ApplyProperty(name, v, form);
  return true;
}

// ---- TMemo

TMemo::TMemo(TComponent* owner) : TWinControl(owner) {
  TabStop = true;
  SetColor(clWindow);
}

void TMemo::SetLines(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  Changed();
}

// When the text ends with a line break, the empty piece after it is dropped. Example: "a\nb\n"
// gives two lines, not three.
void TMemo::SetLinesText(std::string_view text) {
  std::vector<std::string> lines = SplitLines(text);
  if (lines.back().empty()) lines.pop_back();  // a closing line break starts no line of its own
  SetLines(std::move(lines));
}

bool TMemo::ApplyProperty(const std::string& name, const LayoutValue& v, FormSite& form) {
  if (name == "ReadOnly")
    ReadOnly = v.AsBool();
  else if (name == "WordWrap")
    WordWrap = v.AsBool();
  else if (name == "ScrollBars") {
    const std::string& s = v.AsIdentifier();
    ScrollBars = s == "ssVertical"     ? ssVertical
                 : s == "ssHorizontal" ? ssHorizontal
                 : s == "ssBoth"       ? ssBoth
                                       : ssNone;
  } else if (name == "Lines.Strings") {
    // Lines.Strings must be a list. Any other value stops loading with the layout line.
    if (v.kind != LayoutValue::List)
      throw Exception("layout line " + std::to_string(v.line) + ": list expected");
    SetLines(v.items);
  } else if (name == "Lines.Resource") {
    SetLinesText(FindResource(v.AsString()));
  } else
    return TWinControl::ApplyProperty(name, v, form);
  return true;
}

}  // namespace ui
