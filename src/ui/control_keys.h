// Which keys a focused control keeps for itself: every other key the framework gives a meaning to
// (Tab, Enter, Escape, arrows) goes to the form. Backends map their native keys to `Key` and ask here.
#pragma once

#include "ui/application.h"

namespace ui {

// Moving the insertion point and typing a space are a one-line edit's.
bool EditKeepsKey(Key key);
// A read-only memo scrolls with the vertical arrows, the page keys, Home and End.
bool MemoKeepsKey(Key key);

}  // namespace ui
