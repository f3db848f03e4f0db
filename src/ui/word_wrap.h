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

// `text` with a line break ("\n") put inside each word (a run between spaces and line breaks) wider than
// `limit`, for a box that wraps only between words (the system's message box): a path with one very
// long folder name would make it wider than the screen. A word is broken after the last "\\" or "-" that
// fits in the latter half of the line, else after as many characters as fit (at least one); characters
// of the code page stay whole. Everything else is left to the box. `line_break` is what is put in
// ("\n", or "\r\n" for a box that wants both).
std::string BreakLongWords(std::string_view text, int limit,
                           const std::function<int(std::string_view)>& width,
                           std::string_view line_break = "\n");

}  // namespace ui
