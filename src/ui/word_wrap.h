// Text broken into the lines the system shows for a label or a message box: at CR LF, CR and LF, and
// between words where a line is wider than its box. Pure: the caller measures with its own fonts.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The lines of `text` (Windows-1252: one byte is one character). With `limit` > 0, a line wider than
// `limit` as `width` measures it is broken: after as many words as fit, the spaces at the break
// vanish, and a word wider than a whole line is broken after as many characters as fit (at least one).
// Spaces inside a line, and before its first word, are kept as written.
std::vector<std::string> WrapText(std::string_view text, int limit,
                                  const std::function<int(std::string_view)>& width);

}  // namespace ui
