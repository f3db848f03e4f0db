#include "ui/word_wrap.h"

#include <algorithm>

#include "ui/text_lines.h"

namespace ui {

namespace {

void WrapLine(std::string_view line, int limit, const std::function<int(std::string_view)>& width,
              std::vector<std::string>& out) {
  if (width(line) <= limit) {
    out.emplace_back(line);
    return;
  }
  size_t begin = 0;       // where the line being filled starts
  size_t end = 0;         // where its last word ends (the spaces after it are not taken yet)
  bool has_word = false;  // the line being filled holds a word (or the rest of one)
  size_t pos = 0;
  for (;;) {
    size_t word_begin = line.find_first_not_of(' ', pos);
    if (word_begin == std::string_view::npos) break;
    size_t word_end = std::min(line.find(' ', word_begin), line.size());
    if (has_word && width(line.substr(begin, word_end - begin)) > limit) {
      out.emplace_back(line.substr(begin, end - begin));
      begin = word_begin;
    }
    end = word_end;
    has_word = true;
    while (end - begin > 1 && width(line.substr(begin, end - begin)) > limit) {
      size_t fits = 1;
      while (begin + fits < end && width(line.substr(begin, fits + 1)) <= limit) ++fits;
      out.emplace_back(line.substr(begin, fits));
      begin += fits;
    }
    pos = word_end;
  }
  out.emplace_back(line.substr(begin, end - begin));
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int limit,
                                  const std::function<int(std::string_view)>& width) {
  std::vector<std::string> lines = SplitLines(text);
  if (limit <= 0) return lines;
  std::vector<std::string> out;
  for (const std::string& line : lines) WrapLine(line, limit, width, out);
  return out;
}

}  // namespace ui
