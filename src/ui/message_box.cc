#include "ui/message_box.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/application.h"
#include "ui/text_lines.h"
#include "ui/word_wrap.h"

namespace ui {

namespace {
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kLineHeight = 13;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
}  // namespace

TMessageForm::TMessageForm(TComponent* owner, const std::string& text, const std::string& caption,
                           unsigned flags)
    : TForm(owner) {
  Name = "MessageBox";
  SetCaption(caption);
  BorderStyle = bsDialog;
  BorderIcons = TBorderIcons{true, false, false};
  Position = poScreenCenter;
  SetColor(clBtnFace);

  switch (flags & 0xF0) {
    case MB_ICONERROR:
      IconKind = StockIcon::Error;
      break;
    case MB_ICONWARNING:
      IconKind = StockIcon::Warning;
      break;
    case MB_ICONINFORMATION:
      IconKind = StockIcon::Information;
      break;
    default:
      break;
  }
  const bool yes_no = (flags & 0xF) == MB_YESNO;
  const bool ok_cancel = (flags & 0xF) == MB_OKCANCEL || yes_no;

  // Size the box around the text as the system box does: lines stacked, icon at the left. Where the
  // screen is known, a line the box could not show within four fifths of its width is wrapped.
  Backend& backend = Application->GetBackend();
  auto width_of = [&](std::string_view line) { return backend.TextWidth(FontUsed(), std::string(line)); };
  int text_left = IconKind == StockIcon::None ? kMargin + 6 : kMargin + kIconSize + kMargin;
  auto lines = SplitLines(text);
  std::string shown = text;
  if (int work = backend.WorkAreaWidth(); work > 0) {
    int limit = std::max(work * 4 / 5 - text_left - kMargin - 6, 100);
    std::vector<std::string> wrapped = WrapText(text, limit, width_of);
    if (wrapped != lines) {
      lines = std::move(wrapped);
      shown = lines.front();
      for (size_t i = 1; i < lines.size(); ++i) shown += "\r\n" + lines[i];
    }
  }
  int text_width = 0;
  for (const auto& line : lines) text_width = std::max(text_width, width_of(line));
  int text_height = static_cast<int>(lines.size()) * kLineHeight;
  int buttons_width = ok_cancel ? 2 * kButtonWidth + kButtonGap : kButtonWidth;
  int width = std::max({text_left + text_width + kMargin + 6, buttons_width + 2 * kMargin, 120});
  int body = std::max(text_height, IconKind == StockIcon::None ? 0 : kIconSize);
  int height = kMargin + 8 + body + 20 + kButtonHeight + kMargin;
  SetBounds(0, 0, width, height);

  if (IconKind != StockIcon::None) {
    Icon = new TImage(this);
    Icon->Name = "Icon";
    Icon->Stock = IconKind;
    Icon->SetParent(this);
    Icon->SetBounds(kMargin + 6, kMargin + 6, kIconSize, kIconSize);
  }
  Message = new TLabel(this);
  Message->Name = "Message";
  Message->SetParent(this);
  int text_top = kMargin + 8 + (body - text_height) / 2;
  Message->SetBounds(text_left, text_top, text_width + 4, text_height);
  Message->SetCaption(shown);

  int left = (width - buttons_width) / 2;
  int top = height - kMargin - kButtonHeight;
  OkButton = new TButton(this);
  OkButton->Name = "OK";
  OkButton->SetParent(this);
  OkButton->SetBounds(left, top, kButtonWidth, kButtonHeight);
  OkButton->SetCaption(yes_no ? "Yes" : "OK");
  OkButton->ModalResult = mrOk;
  OkButton->TabOrder = 0;
  if (ok_cancel) {
    CancelButton = new TButton(this);
    CancelButton->Name = "Cancel";
    CancelButton->SetParent(this);
    CancelButton->SetBounds(left + kButtonWidth + kButtonGap, top, kButtonWidth, kButtonHeight);
    CancelButton->SetCaption(yes_no ? "No" : "Cancel");
    CancelButton->ModalResult = mrCancel;
    CancelButton->Cancel = true;
    CancelButton->TabOrder = 1;
  } else {
    OkButton->Cancel = true;  // Escape answers a box that has only OK
  }
}

// The application's message box lives with the box: the system's, standing on the modal stack as a form,
// or the drawn TMessageForm.
int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  const bool yes_no = (flags & 0xF) == MB_YESNO;
  const bool ok_cancel = (flags & 0xF) == MB_OKCANCEL;
  if (backend_.HasSystemMessageBox()) {
    // A box opened once the quit request is taken ends at once, as cancelled, as every modal loop does.
    if (terminated_) return yes_no ? IDNO : ok_cancel ? IDCANCEL : IDOK;
    // The system's box stands on the modal stack as a form without a window: input queued for the
    // forms below it is dropped while it is up, as it is under a drawn box.
    TForm stand_in(nullptr);
    stand_in.Name = "MessageBox";
    stand_in.SetCaption(caption);
    PushModal(&stand_in);
    std::optional<int> answer;
    try {
      answer = backend_.SystemMessageBox(text, caption, flags);
    } catch (...) {
      PopModal(&stand_in);
      throw;
    }
    PopModal(&stand_in);
    if (answer && yes_no) return *answer == IDYES ? IDYES : IDNO;
    if (answer) return *answer == IDOK || !ok_cancel ? IDOK : IDCANCEL;
  }
  auto* box = new TMessageForm(this, text, caption, flags);
  int result;
  try {
    result = box->ShowModal();
  } catch (...) {
    delete box;
    throw;
  }
  delete box;
  if (yes_no) return result == mrOk ? IDYES : IDNO;
  if (result == mrOk) return IDOK;
  // A box with OK only answers OK however it is closed.
  return ok_cancel ? IDCANCEL : IDOK;
}

}  // namespace ui
