// The installer's licence agreement is broken into lines by hand: in its memo each line must show as
// one line, never wrapped. Checked with the memo's own layout on a real display: the agreement and the
// dialog's layout as the installer ships them (tests/support hands them over), the memo's font and
// width, and the lines FLTK lays out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/installer_resources.h"
#include "ui/application.h"
#include "ui/fltk/fltk_backend.h"
#include "ui/fltk/fltk_widgets.h"
#include "ui/forms.h"
#include "ui/layout.h"
#include "ui/resources.h"

namespace ui {
namespace {

std::string LineAt(Fl_Text_Buffer& text, int start) {
  char* line = text.line_text(start);  // FLTK's copy, ours to free
  std::string copy = line;
  free(line);
  return copy;
}

Fl_Text_Display* FindTextDisplay(Fl_Widget* w) {
  if (auto* display = dynamic_cast<Fl_Text_Display*>(w)) return display;
  if (Fl_Group* g = w->as_group())
    for (int i = 0; i < g->children(); ++i)
      if (Fl_Text_Display* found = FindTextDisplay(g->child(i))) return found;
  return nullptr;
}

TEST(AgreementMemo, NoLineOfTheAgreementWraps) {
  if (!FltkBackend::DisplayAvailable()) GTEST_SKIP() << "no display answers (run under Xvfb)";
  const std::string agreement = testing_support::InstallerResource("license.txt");
  ASSERT_FALSE(agreement.empty());
  RegisterResource("license.txt", agreement);
  // The dialog as laid out, less its buttons (their handlers belong to the installer).
  LayoutNode dialog = ParseLayout(testing_support::InstallerResource("Unit4.layout"), "Unit4.layout");
  std::erase_if(dialog.children, [](const LayoutNode& child) { return child.name != "Memo1"; });
  ASSERT_EQ(dialog.children.size(), 1u);

  MonotonicClock clock;
  FltkBackend backend(clock);
  TApplication app(backend, clock);
  TForm* form = nullptr;
  app.CreateForm(form);
  ApplyLayout(dialog, *form);
  form->ShowForm();
  app.ProcessMessages();

  Fl_Text_Display* memo = nullptr;
  for (Fl_Window* w = Fl::first_window(); w && !memo; w = Fl::next_window(w)) memo = FindTextDisplay(w);
  ASSERT_NE(memo, nullptr);
  ASSERT_EQ(memo->w(), 539) << "the memo's width, as laid out";
  Fl_Text_Buffer* text = memo->buffer();
  ASSERT_NE(text, nullptr);
  ASSERT_GT(text->length(), 0);
  int line = 1;
  for (int start = 0; start < text->length(); start = text->line_end(start) + 1, ++line) {
    // The next display line starts after this line of text (or the text ends), unless the line wrapped.
    const int end = text->line_end(start), next = memo->skip_lines(start, 1, true);
    EXPECT_TRUE(next > end || next == text->length())
        << "line " << line << " wraps: " << LineAt(*text, start);
  }
}

}  // namespace
}  // namespace ui
