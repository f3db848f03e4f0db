// The window and the control of an edit, with typing on its way: who wins at each sync.
#include "ui/typing_reconciler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

// One step: the user types `typed` (posted), or the backend syncs with the control showing `control`
// while `pending` messages wait, and expects the window to take the control's text (`show`) or not.
struct Step {
  enum { Type, Sync } kind;
  const char* text;
  bool pending = false;
  bool show = false;
};

Step Type(const char* text) { return Step{Step::Type, text}; }
Step Sync(const char* control, bool pending, bool show) { return Step{Step::Sync, control, pending, show}; }

TEST(TypingReconciler, TheWindowKeepsTypingOnItsWayAndTakesWhatCodeSets) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"nothing typed: the control's text shows", {Sync("", false, true), Sync("new", false, true)}},
      {"three keys before the queue runs: the window keeps them until the control has the last",
       {Type("a"), Type("ab"), Type("abc"), Sync("", true, false), Sync("a", true, false),
        Sync("ab", true, false), Sync("abc", false, true)}},
      {"a sync may miss some steps of the typing",
       {Type("a"), Type("ab"), Type("abc"), Sync("ab", true, false), Sync("abc", false, true)}},
      {"more typing between two dispatches",
       {Type("a"), Type("ab"), Sync("a", true, false), Type("abc"), Sync("ab", true, false),
        Sync("abc", false, true)}},
      {"code sets a text while typing waits: the code's text wins",
       {Type("a"), Type("ab"), Sync("code", true, true), Sync("code", false, true)}},
      {"code's text once the control took the typing",
       {Type("a"), Sync("a", false, true), Sync("b", false, true)}},
      {"typing refused (nothing left in the queue): the control's text wins",
       {Type("a"), Sync("", false, true)}},
      {"typing refused while other messages wait, then the queue empties",
       {Type("a"), Sync("", true, false), Sync("", false, true)}},
      {"typing back to an earlier text: each sync takes the oldest match",
       {Type("a"), Type("ab"), Type("a"), Sync("a", true, false), Sync("ab", true, false),
        Sync("a", false, true)}},
      {"a handler changed what was typed (upper case)",
       {Type("a"), Sync("A", true, true), Type("Ab"), Sync("AB", false, true)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypingReconciler reconciler;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      if (s.kind == Step::Type)
        reconciler.Typed(s.text);
      else
        EXPECT_EQ(reconciler.ShowControlText(s.text, s.pending), s.show) << "step " << i << ": " << s.text;
    }
  }
}

}  // namespace
}  // namespace ui
