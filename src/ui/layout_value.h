// One property value of a layout (layout.h): an integer, a 'string', an identifier, a [set] of
// identifiers or a ( 'list' ) of strings, with the line it was read from. The classes that take
// properties read it through the accessors, which refuse a value of another kind.
#pragma once

#include <string>
#include <vector>

namespace ui {

struct LayoutValue {
  enum Kind { Integer, String, Identifier, Set, List } kind = Integer;
  long long number = 0;
  std::string text;                // String and Identifier
  std::vector<std::string> items;  // Set (identifiers) and List (strings)
  int line = 0;

  // Each raises ui::Exception naming the line when the value is of another kind.
  int AsInt() const;
  const std::string& AsString() const;
  const std::string& AsIdentifier() const;
  bool AsBool() const;
  bool HasItem(const std::string& item) const;
};

}  // namespace ui
