/*
 * Implements the typed accessors of a layout value: each checks the kind and raises ui::Exception
 * naming the value's line when it does not match.
 */
#include "ui/layout_value.h"

#include "ui/exceptions.h"

namespace ui {

int LayoutValue::AsInt() const {
  if (kind != Integer) throw Exception("layout line " + std::to_string(line) + ": number expected");
  return static_cast<int>(number);
}

const std::string& LayoutValue::AsString() const {
  if (kind != String) throw Exception("layout line " + std::to_string(line) + ": string expected");
  return text;
}

const std::string& LayoutValue::AsIdentifier() const {
  if (kind != Identifier) throw Exception("layout line " + std::to_string(line) + ": name expected");
  return text;
}

bool LayoutValue::AsBool() const {
  // Only these four spellings count; TRUE or a number raises.
  if (kind == Identifier && (text == "True" || text == "true")) return true;
  if (kind == Identifier && (text == "False" || text == "false")) return false;
  throw Exception("layout line " + std::to_string(line) + ": True or False expected");
}

// A value without items, such as an identifier, gives false rather than raising.
bool LayoutValue::HasItem(const std::string& item) const {
  for (const auto& i : items)
    if (i == item) return true;
  return false;
}

}  // namespace ui
