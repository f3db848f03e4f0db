/*
 * Breaks text into lines against a width the caller measures. WrapText splits at line ends, then
 * fills each line word by word, cutting inside a word only when it is wider than a whole line.
 * BreakLongWords keeps the text as written and only puts breaks inside words wider than the limit.
 */
#include "ui/word_wrap.h"

#include <algorithm>

#include "ui/text_lines.h"
#include "win/codepage.h"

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
    // Example: "the quick brown fox" in 10: "the quick" measures 9, but "the quick brown" measures
    // 15, so "the quick" is emitted and "brown" starts the next line.
    if (has_word && width(line.substr(begin, word_end - begin)) > limit) {
      out.emplace_back(line.substr(begin, end - begin));
      begin = word_begin;
    }
    end = word_end;
    has_word = true;
    // Each cut keeps at least one character, so a character wider than the limit still moves on:
    // "WW" in 2 gives "W" and "W".
    while (end - begin > 1 && width(line.substr(begin, end - begin)) > limit) {
      size_t fits = 1;
      while (begin + fits < end && width(line.substr(begin, fits + 1)) <= limit) ++fits;
      out.emplace_back(line.substr(begin, fits));
      begin += fits;
    }
    pos = word_end;
  }
  // The spaces after the last word are never taken, so "ab cd " gives one line, "ab cd".
  out.emplace_back(line.substr(begin, end - begin));
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int limit,
                                  const std::function<int(std::string_view)>& width) {
  std::vector<std::string> lines = SplitLines(text);
  // A limit of 0 or less breaks only at line ends.
  if (limit <= 0) return lines;
  std::vector<std::string> out;
  for (const std::string& line : lines) WrapLine(line, limit, width, out);
  return out;
}

std::string BreakLongWords(std::string_view text, int limit,
                           const std::function<int(std::string_view)>& width, std::string_view line_break) {
  auto is_gap = [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; };
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    if (is_gap(text[pos])) {
      out += text[pos++];
      continue;
    }
    size_t end = pos;
    while (end < text.size() && !is_gap(text[end])) end = win::CharNext(text, end);
    std::string_view word = text.substr(pos, end - pos);
    size_t start = 0;
    while (width(word.substr(start)) > limit) {
      size_t fits = win::CharNext(word, start);  // at least one character
      size_t good_break = 0;                     // just after a "\\" or "-" in the latter half
      for (size_t next; fits < word.size(); fits = next) {
        next = win::CharNext(word, fits);
        if (width(word.substr(start, next - start)) > limit) break;
      }
      for (size_t i = start, next; i < fits; i = next) {
        next = win::CharNext(word, i);
        // Example: "C:\\abcdefghijklmnop" in 8 gives fits 8, and the backslash ends at 3, which is
        // not past half, so the cut is after 8 characters.
        if (next == i + 1 && (word[i] == '\\' || word[i] == '-') && 2 * (next - start) > fits - start)
          good_break = next;
      }
      const size_t cut = good_break && good_break < fits ? good_break : fits;
      out.append(word.substr(start, cut - start));
      out += line_break;
      start = cut;
    }
    out.append(word.substr(start));
    pos = end;
  }
  return out;
}

}  // namespace ui
