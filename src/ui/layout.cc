/*
 * Parses layout text into a LayoutNode tree, then builds the form from it. The recursive-descent
 * Parser reads one object with nested objects and properties, keeping the line number for its
 * errors. ApplyLayout creates each child owned by the form and parents it. It binds the child to
 * the form's field, applies its properties and recurses, and only then applies the root's own
 * properties and calls Loaded.
 */
#include "ui/layout.h"

#include <cctype>

#include "ui/component.h"
#include "ui/exceptions.h"

namespace ui {

namespace {

// Every syntax error passes through here, so each message carries the source name and line.
[[noreturn]] void Fail(const std::string& source, int line, const std::string& what) {
  throw Exception("layout " + source + " line " + std::to_string(line) + ": " + what);
}

class Parser {
 public:
  Parser(std::string_view text, const std::string& source) : text_(text), source_(source) {}

  LayoutNode Object() {
    LayoutNode node;
    Expect("object");
    node.line = line_;
    node.name = Identifier();
    Skip();
    if (!Eat(':')) Fail(source_, line_, "':' expected after object name");
    node.class_name = Identifier();
    for (;;) {
      Skip();
      // PeekWord does not consume, so end and object are recognised before a property name is
      // read; a property cannot be named end or object.
      std::string word = PeekWord();
      if (word == "end") {
        Expect("end");
        return node;
      }
      if (word == "object") {
        node.children.push_back(Object());
        continue;
      }
      if (word.empty()) Fail(source_, line_, "property, object or end expected");
      LayoutProperty property;
      property.name = Identifier();
      Skip();
      if (!Eat('=')) Fail(source_, line_, "'=' expected after " + property.name);
      property.value = Value();
      node.properties.push_back(std::move(property));
    }
  }

  void End() {
    Skip();
    // Only whitespace and // comments may follow the root's end.
    if (pos_ != text_.size()) Fail(source_, line_, "text after the last end");
  }

 private:
  void Skip() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      // A // comment stops at its newline, so the newline is counted on the next pass.
      if (c == '\n') ++line_;
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }
  bool Eat(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Dots are word characters, so dotted names such as Font.Style read as one identifier.
  static bool WordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
  std::string PeekWord() {
    size_t end = pos_;
    while (end < text_.size() && WordChar(text_[end])) ++end;
    return std::string(text_.substr(pos_, end - pos_));
  }
  std::string Identifier() {
    Skip();
    std::string word = PeekWord();
    // A word starting with a digit is a number, not a name.
    if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0])))
      Fail(source_, line_, "name expected");
    pos_ += word.size();
    return word;
  }
  void Expect(const char* word) {
    Skip();
    // The whole word is compared, so ending does not match end.
    if (PeekWord() != word) Fail(source_, line_, std::string("'") + word + "' expected");
    pos_ += std::string_view(word).size();
  }

  // 'text' parts and #nnn character codes, joined with or without '+'.
  std::string String() {
    std::string out;
    for (;;) {
      Skip();
      if (Eat('\'')) {
        for (;;) {
          // A quoted part cannot span lines.
          if (pos_ >= text_.size() || text_[pos_] == '\n') Fail(source_, line_, "unterminated string");
          char c = text_[pos_++];
          // A doubled quote inside quotes is one literal quote: 'it''s' gives it's.
          if (c == '\'') {
            if (Eat('\''))
              out += '\'';
            else
              break;
          } else {
            out += c;
          }
        }
      } else if (Eat('#')) {
        size_t start = pos_;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (start == pos_) Fail(source_, line_, "character code expected after #");
        int code = std::stoi(std::string(text_.substr(start, pos_ - start)));
        if (code > 255) Fail(source_, line_, "character code above 255");
        // Each code from 0 to 255 becomes one byte.
        out += static_cast<char>(code);
      } else {
        return out;
      }
      // 'a'#13'b' joins parts written together; 'a' + 'b' joins across spaces; anything else ends the
      // string, so that the items of a ( ... ) list stay apart.
      if (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#')) continue;
      size_t before = pos_;
      int line_before = line_;
      Skip();
      if (Eat('+')) continue;
      // Position and line are restored, so the caller's Skip counts the skipped newlines once, not
      // twice.
      pos_ = before;
      line_ = line_before;
      return out;
    }
  }

  LayoutValue Value() {
    Skip();
    LayoutValue v;
    v.line = line_;
    if (pos_ >= text_.size()) Fail(source_, line_, "value expected");
    char c = text_[pos_];
    if (c == '\'' || c == '#') {
      v.kind = LayoutValue::String;
      v.text = String();
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      v.kind = LayoutValue::Integer;
      size_t start = pos_++;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      // A lone '-' fails, while -12 reads as the integer -12.
      if (pos_ - start == 1 && c == '-') Fail(source_, line_, "number expected after -");
      v.number = std::stoll(std::string(text_.substr(start, pos_ - start)));
    } else if (c == '$') {
      ++pos_;
      size_t start = pos_;
      while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      if (pos_ == start) Fail(source_, line_, "hex digits expected after $");
      v.kind = LayoutValue::Integer;
      // $1F reads as 31.
      v.number = std::stoll(std::string(text_.substr(start, pos_ - start)), nullptr, 16);
    } else if (c == '[') {
      ++pos_;
      v.kind = LayoutValue::Set;
      Skip();
      // Commas are optional: [a, b] and [a b] both give two items.
      while (!Eat(']')) {
        v.items.push_back(Identifier());
        Skip();
        Eat(',');
        Skip();
      }
    } else if (c == '(') {
      ++pos_;
      v.kind = LayoutValue::List;
      Skip();
      // List items are separated by whitespace; String stops at anything but a quote, # or +, so
      // each item ends where the next begins.
      while (!Eat(')')) {
        if (pos_ >= text_.size()) Fail(source_, line_, "unterminated list");
        v.items.push_back(String());
        Skip();
      }
    } else {
      // Anything else must be a name, such as True or a handler; Identifier fails otherwise.
      v.kind = LayoutValue::Identifier;
      v.text = Identifier();
    }
    return v;
  }

  std::string_view text_;
  std::string source_;
  size_t pos_ = 0;
  int line_ = 1;
};

void ApplyProperties(const LayoutNode& node, TComponent& component, FormSite& form) {
  for (const LayoutProperty& p : node.properties) {
    // OnClick counts as an event and Online does not, because an uppercase letter must follow On.
    bool is_event = p.name.size() > 2 && p.name.rfind("On", 0) == 0 &&
                    std::isupper(static_cast<unsigned char>(p.name[2]));
    // The handler is checked before ApplyProperty so a missing handler gets its own message.
    if (is_event && !form.HasHandler(p.value.AsIdentifier()))
      throw Exception("layout line " + std::to_string(p.value.line) + ": the form has no handler " +
                      p.value.text);
    if (!component.ApplyProperty(p.name, p.value, form))
      throw Exception("layout line " + std::to_string(p.value.line) + ": " + node.class_name +
                      " has no property " + p.name);
  }
}

void CreateChildren(const LayoutNode& node, TWinControl* parent, FormSite& form) {
  for (const LayoutNode& child : node.children) {
    // Every component is owned by the form, whatever container holds it; the parent is only where
    // it sits.
    TComponent* component = CreateComponentOfClass(child.class_name, &form.AsControl());
    if (!component)
      throw Exception("layout line " + std::to_string(child.line) + ": unknown class " + child.class_name);
    component->Name = child.name;
    if (auto* control = dynamic_cast<TControl*>(component)) control->SetParent(parent);
    // Binding precedes the properties, so the field is already set if a later property fails.
    if (!form.BindComponent(child.name, component))
      throw Exception("layout line " + std::to_string(child.line) + ": " + child.name +
                      " is not of its field's class");
    ApplyProperties(child, *component, form);
    // Only windowed controls may hold child objects.
    if (auto* container = dynamic_cast<TWinControl*>(component))
      CreateChildren(child, container, form);
    else if (!child.children.empty())
      throw Exception("layout line " + std::to_string(child.line) + ": " + child.name +
                      " cannot hold controls");
    // Loaded runs after the component's children are made, so a container's Loaded sees all of
    // them.
    component->Loaded();
  }
}

}  // namespace

LayoutNode ParseLayout(std::string_view text, const std::string& source_name) {
  Parser parser(text, source_name);
  LayoutNode root = parser.Object();
  parser.End();
  return root;
}

void ApplyLayout(const LayoutNode& root, FormSite& form) {
  TWinControl& control = form.AsControl();
  // The root's name becomes the form's Name; its class name is not checked.
  control.Name = root.name;
  CreateChildren(root, &control, form);
  // The form's own properties last, so that references to its controls (ActiveControl) resolve.
  ApplyProperties(root, control, form);
  // The form's Loaded comes after every child's.
  control.Loaded();
}

}  // namespace ui
