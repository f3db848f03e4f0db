/*
 * Converts between a RegistryHive held in memory and REGEDIT4 text. Parser pulls lines from
 * LineReader and checks the REGEDIT4 header. Each key line then creates its key, with any missing
 * parents, and makes it the target of the value lines after it. The first error stops the parse
 * and records its line and message in RegistryTextError. FormatRegistryText writes keys in the
 * hive's vector order and values in their stored order, choosing the quoted, dword or hex form per
 * value so that parsing the text gives back the same type and bytes. RegistryHive indexes keys by
 * their uppercased path, so lookups ignore case while each key keeps the spelling it was first
 * given.
 */
#include "win/posix/registry_text.h"

#include "win/codepage.h"
#include "win/hex.h"
#include "win/registry.h"

namespace win {
namespace {

// regedit keeps continued hex lines within 80 columns, the ",\" included.
constexpr size_t kLineWidth = 80;

// Only spaces and tabs are trimmed; LineReader has already removed the CR.
std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Case-insensitive, so "DWORD:" and "Hex" are accepted too.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 1 to 8 hex digits.
bool ParseHexNumber(std::string_view s, DWORD& value) {
  // At most 8 digits, so the value fits in 32 bits; for example "0000002a" gives 42.
  if (s.empty() || s.size() > 8) return false;
  value = 0;
  for (char c : s) {
    int d = HexDigit(c);
    if (d < 0) return false;
    value = value << 4 | static_cast<DWORD>(d);
  }
  return true;
}

// The file split into lines, CRLF or LF ends, with 1-based numbers.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  // A last line without a newline is still returned, while a final newline adds no empty line: for
  // "a\n" the position moves to 2, the size, and the next call returns false.
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The position may step one past the end when the text has no final newline; the check at the
    // top catches that.
    pos_ = end + 1;
    ++number_;
    return true;
  }
  int number() const { return number_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  int number_ = 0;
};

class Parser {
 public:
  Parser(std::string_view text, RegistryHive& hive, RegistryTextError& error)
      : lines_(text), hive_(hive), error_(error) {}

  // Blank lines before the header are skipped, and a file that is blank throughout leaves the hive
  // empty.
  bool Run() {
    std::string_view line;
    // An empty file (nothing but blank lines) is an empty hive.
    bool any = false;
    while (lines_.Next(line)) {
      if (TrimRight(line).empty()) continue;
      any = true;
      break;
    }
    if (!any) return true;
    // The header must match exactly in case; only trailing spaces are allowed.
    if (TrimRight(line) != "REGEDIT4") return Fail(lines_.number(), "the first line is not REGEDIT4");
    while (lines_.Next(line)) {
      std::string_view s = TrimRight(TrimLeft(line));
      // Lines starting with ';' are comments.
      if (s.empty() || s.front() == ';') continue;
      bool ok = s.front() == '[' ? KeyLine(s) : ValueLine(s);
      if (!ok) return false;
    }
    return true;
  }

 private:
  // Returns false, so every check can end with `return Fail(...)`.
  bool Fail(int line, std::string message) {
    error_.line = line;
    error_.message = std::move(message);
    return false;
  }

  bool KeyLine(std::string_view s) {
    if (s.back() != ']') return Fail(lines_.number(), "a key line does not end with ']'");
    // Drops the '[' and the ']'; `s` is known to hold at least '['.
    std::string_view path = s.substr(1, s.size() - 2);
    if (!path.empty() && path.front() == '-')
      return Fail(lines_.number(), "key removal has no place in a hive");
    // The root part runs up to the first backslash, or is the whole path when there is none.
    std::string_view root = path.substr(0, path.find('\\'));
    std::string_view rest = root.size() < path.size() ? path.substr(root.size() + 1) : std::string_view();
    const char* own = HiveRootName(hive_.root());
    if (!EqualNoCase(root, own)) {
      std::string message = "key '" + std::string(path) + "' is not under " + own;
      return Fail(lines_.number(), message);
    }
    // "[HKEY_LOCAL_MACHINE\]" has a separator but no key name after it.
    if (root.size() < path.size() && rest.empty())
      return Fail(lines_.number(), "empty key name in '" + std::string(path) + "'");
    if (!IsValidKeyPath(rest)) return Fail(lines_.number(), "bad key name '" + std::string(path) + "'");
    // CreateKey is called only here, so `key_` is replaced before the key vector can grow again
    // and move the key it points to.
    key_ = &hive_.CreateKey(rest);
    return true;
  }

  // Reads a quoted string at the front of `s` (escapes \\ and \"), leaving `s` after the closing quote.
  bool QuotedString(std::string_view& s, std::string& out, int line) {
    out.clear();
    // Starts after the opening quote, which the caller has already seen at s[0].
    size_t i = 1;
    for (; i < s.size(); ++i) {
      char c = s[i];
      if (c == '"') break;
      if (c == '\\') {
        // A backslash as the last character leaves no closing quote.
        if (i + 1 == s.size()) {
          i = s.size();
          break;
        }
        char next = s[++i];
        if (next != '\\' && next != '"') return Fail(line, std::string("unknown escape '\\") + next + "'");
        out += next;
        continue;
      }
      out += c;
    }
    if (i >= s.size()) return Fail(line, "a quoted string has no closing quote");
    // Leaves `s` on what follows the closing quote, for the '=' or trailing-text checks.
    s.remove_prefix(i + 1);
    return true;
  }

  bool ValueLine(std::string_view s) {
    int line = lines_.number();
    // Values must follow a key line.
    if (!key_) return Fail(line, "a value before any key");
    std::string name;
    // '@' names the default value, whose name stays empty.
    if (s.front() == '@') {
      s.remove_prefix(1);
    } else if (s.front() == '"') {
      if (!QuotedString(s, name, line)) return false;
      // A name the hive could not hold (a zero byte, a line break) would be written back as another.
      if (!IsValidValueName(name)) return Fail(line, "bad value name");
    } else {
      return Fail(line, "expected a key, a value or a blank line");
    }
    s = TrimLeft(s);
    // Spaces are allowed on both sides of '='.
    if (s.empty() || s.front() != '=') return Fail(line, "expected '=' after the value name");
    s = TrimLeft(s.substr(1));

    std::string data;
    DWORD type;
    if (!s.empty() && s.front() == '"') {
      if (!QuotedString(s, data, line)) return false;
      if (!TrimLeft(s).empty()) return Fail(line, "text after the closing quote");
      // The text form omits the closing zero, so it is added back; "1" becomes the two bytes '1'
      // and zero.
      data += '\0';
      type = REG_SZ;
    } else if (StartsWithNoCase(s, "dword:")) {
      DWORD number;
      if (!ParseHexNumber(s.substr(6), number))
        return Fail(line, "bad dword '" + std::string(s.substr(6)) + "'");
      // Stored little-endian: 0x2a becomes the bytes 2a 00 00 00.
      for (int i = 0; i < 4; ++i) data += static_cast<char>(number >> (8 * i) & 0xFF);
      type = REG_DWORD;
    } else if (StartsWithNoCase(s, "hex")) {
      if (!HexData(s.substr(3), type, data, line)) return false;
    } else if (s == "-") {
      return Fail(line, "value removal has no place in a hive");
    } else {
      return Fail(line, "unknown data '" + std::string(s) + "'");
    }
    // A later line with a name that matches in any case replaces the earlier data but keeps its
    // spelling.
    key_->SetValue(name, type, data);
    return true;
  }

  // `s` follows "hex": "(N):" or ":", then bytes separated by commas, continued on the next lines while a
  // line ends with '\'.
  bool HexData(std::string_view s, DWORD& type, std::string& data, int line) {
    // Plain "hex:" means REG_BINARY; "hex(7):" sets type 7.
    type = REG_BINARY;
    if (!s.empty() && s.front() == '(') {
      size_t close = s.find(')');
      // Empty parentheses also fail, since ParseHexNumber needs at least one digit.
      if (close == std::string_view::npos || !ParseHexNumber(s.substr(1, close - 1), type))
        return Fail(line, "bad type in '" + std::string(s) + "'");
      s.remove_prefix(close + 1);
    }
    if (s.empty() || s.front() != ':') return Fail(line, "expected ':' after hex");
    // Copied, because continuation lines are appended to it.
    std::string list(s.substr(1));
    for (;;) {
      std::string_view trimmed = TrimRight(list);
      // A trailing backslash joins the next line, after its leading spaces are trimmed, onto the
      // list.
      if (trimmed.empty() || trimmed.back() != '\\') break;
      list.resize(trimmed.size() - 1);
      std::string_view next;
      // Errors past this point carry the value's first line, not the continuation line.
      if (!lines_.Next(next)) return Fail(lines_.number(), "the hex list goes on past the end of the file");
      list += TrimLeft(next);
    }
    std::string_view rest = TrimRight(list);
    // "hex:" with nothing after it is empty data.
    if (rest.empty()) return true;
    for (;;) {
      // Each comma-separated item must be exactly two hex digits, so a trailing comma gives an
      // empty item and fails; "01,02,ff,00" gives four bytes.
      std::string_view item = TrimRight(TrimLeft(rest.substr(0, rest.find(','))));
      if (item.size() != 2 || HexDigit(item[0]) < 0 || HexDigit(item[1]) < 0)
        return Fail(line, "bad hex byte '" + std::string(item) + "'");
      data += static_cast<char>(HexDigit(item[0]) << 4 | HexDigit(item[1]));
      size_t comma = rest.find(',');
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    return true;
  }

  LineReader lines_;
  RegistryHive& hive_;
  RegistryTextError& error_;
  HiveKey* key_ = nullptr;  // the key whose values follow
};

// Escapes backslash and quote, the only escapes QuotedString reads back.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// A string that "..." gives back exactly: one closing zero, no other zero, no line break.
bool FitsQuotedString(std::string_view data) {
  // The last byte must be the closing zero, which the quoted form leaves out.
  if (data.empty() || data.back() != '\0') return false;
  data.remove_suffix(1);
  return data.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

void AppendHexList(std::string& out, size_t line_start, std::string_view data) {
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < data.size(); ++i) {
    bool last = i + 1 == data.size();
    // Room for "xx," and the continuation's '\' on this line; else continue on the next (a long value
    // name may leave no room even for the first byte).
    if (out.size() - line_start + 4 > kLineWidth) {
      out += "\\\r\n  ";
      // The new line starts at the two-space indent, so the indent counts toward the width.
      line_start = out.size() - 2;
    }
    unsigned char byte = static_cast<unsigned char>(data[i]);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
    // No comma after the last byte; a comma there would read back as an empty item.
    if (!last) out += ',';
  }
}

void AppendValue(std::string& out, const HiveValue& value) {
  // The width is counted from the start of the value's line, so a long name leaves less room for
  // bytes.
  size_t line_start = out.size();
  if (value.name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, value.name);
  }
  out += '=';
  // REG_SZ data that does not fit the quoted form, such as data without a closing zero, is written
  // as hex(1) so it reads back with the same bytes.
  if (value.type == REG_SZ && FitsQuotedString(value.data)) {
    AppendQuoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    DWORD number = 0;
    for (int i = 3; i >= 0; --i)
      number = number << 8 | static_cast<unsigned char>(value.data[static_cast<size_t>(i)]);
    // Gives eight lowercase digits, such as dword:0000002a.
    out += "dword:" + Hex(number, 8);
  } else {
    if (value.type == REG_BINARY) {
      out += "hex:";
    } else {
      // The type in hex with no padding, such as hex(7).
      out += "hex(" + Hex(value.type) + "):";
    }
    AppendHexList(out, line_start, value.data);
  }
  out += "\r\n";
}

}  // namespace

// Every root other than kLocalMachine names HKEY_CURRENT_USER.
const char* HiveRootName(HiveRoot root) {
  return root == HiveRoot::kLocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// A linear search that ignores case; the first match wins.
const HiveValue* HiveKey::FindValue(std::string_view name) const {
  for (const HiveValue& value : values) {
    if (EqualNoCase(value.name, name)) return &value;
  }
  return nullptr;
}

// A matching name keeps its stored spelling; a new name is appended, so values keep the order they
// were first set in.
void HiveKey::SetValue(std::string_view name, DWORD type, std::string_view data) {
  for (HiveValue& value : values) {
    if (EqualNoCase(value.name, name)) {
      value.type = type;
      value.data = data;
      return;
    }
  }
  values.push_back(HiveValue{std::string(name), type, std::string(data)});
}

// Removes the first match and keeps the order of the others; returns false when no value matches.
bool HiveKey::DeleteValue(std::string_view name) {
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (EqualNoCase(it->name, name)) {
      values.erase(it);
      return true;
    }
  }
  return false;
}

// Slot 0 is the root key itself, with the empty path; the formatter writes it only when it holds
// values.
RegistryHive::RegistryHive(HiveRoot root) : root_(root) {
  keys_.push_back(HiveKey{});
  index_[""] = 0;
}

const HiveKey* RegistryHive::FindKey(std::string_view path) const {
  // The index is keyed by the uppercased path, so lookups ignore case.
  auto it = index_.find(CharUpperA(path));
  return it == index_.end() ? nullptr : &keys_[it->second];
}

HiveKey* RegistryHive::FindKey(std::string_view path) {
  auto it = index_.find(CharUpperA(path));
  return it == index_.end() ? nullptr : &keys_[it->second];
}

// Returns the deepest key. The reference lives in the key vector, so a later CreateKey that adds
// keys can move it.
HiveKey& RegistryHive::CreateKey(std::string_view path, bool* created) {
  if (created) *created = false;
  if (HiveKey* key = FindKey(path)) return *key;
  // The nearest ancestor that exists, then each missing level from there down: keys come after their
  // parents and take the parent's spelling.
  size_t have = path.size();
  const HiveKey* parent = nullptr;
  while (!parent) {
    // Walks back one separator at a time; for "A\B\C" with only "A" present it tries "A\B" and
    // then finds "A". Reaching no separator leaves `parent` null, and every level is created from
    // the top.
    have = path.rfind('\\', have == path.size() ? std::string_view::npos : have - 1);
    if (have == std::string_view::npos) break;
    parent = FindKey(path.substr(0, have));
  }
  std::string full = parent ? parent->path : "";
  size_t start = parent ? have + 1 : 0;
  for (;;) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    // The separator is added only after an existing part, so a top-level key gets no leading
    // backslash.
    if (!full.empty()) full += '\\';
    full.append(path.substr(start, end - start));
    // Indexed at the position it is about to take, so each parent is indexed before its child is
    // built.
    index_[CharUpperA(full)] = keys_.size();
    // The stored path spells the existing part as the parent does and the new levels as the caller
    // gave them.
    keys_.push_back(HiveKey{full, {}});
    if (end == path.size()) break;
    start = end + 1;
  }
  if (created) *created = true;
  return keys_.back();
}

// Keys and values read before an error stay in `hive`.
bool ParseRegistryText(std::string_view text, RegistryHive& hive, RegistryTextError& error) {
  return Parser(text, hive, error).Run();
}

std::string FormatRegistryText(const RegistryHive& hive) {
  std::string out = "REGEDIT4\r\n";
  for (const HiveKey& key : hive.keys()) {
    // The root key appears only when it holds values.
    if (key.path.empty() && key.values.empty()) continue;
    // Each key is written as a blank line, its header, then its values; the file ends with one
    // more blank line.
    out += "\r\n[";
    out += HiveRootName(hive.root());
    if (!key.path.empty()) {
      out += '\\';
      out += key.path;
    }
    out += "]\r\n";
    for (const HiveValue& value : key.values) AppendValue(out, value);
  }
  out += "\r\n";
  return out;
}

}  // namespace win
