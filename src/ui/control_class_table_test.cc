// The table of control classes: the exact class first, then the latest registered base class.
#include "ui/control_class_table.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/controls.h"

namespace ui {
namespace {

TEST(ControlClassTable, ExactClassFirstThenTheLatestRegisteredBase) {
  TLabel label(nullptr);
  TButton button(nullptr);
  TBitBtn bit_button(nullptr);
  TEdit edit(nullptr);

  ControlClassTable<std::string> table;
  EXPECT_EQ(table.Find(button), nullptr);
  table.Register<TControl>("any control");
  table.Register<TButton>("button");
  EXPECT_EQ(*table.Find(button), "button");
  EXPECT_EQ(*table.Find(bit_button), "button");  // derived: the latest base registered that takes it
  EXPECT_EQ(*table.Find(label), "any control");

  table.Register<TBitBtn>("bit button");
  EXPECT_EQ(*table.Find(bit_button), "bit button");
  EXPECT_EQ(*table.Find(button), "button");

  // Registered again: replaced where it stands, so an entry handed out before still holds the new one.
  const std::string* held = table.Find(label);
  table.Register<TControl>("any control, again");
  EXPECT_EQ(*held, "any control, again");
  EXPECT_EQ(*table.Find(edit), "any control, again");
}

TEST(ControlClassTable, AControlOfAClassNobodyRegisteredHasNone) {
  TLabel label(nullptr);
  ControlClassTable<int> table;
  table.Register<TButton>(1);
  EXPECT_EQ(table.Find(label), nullptr);
}

}  // namespace
}  // namespace ui
