// Control positions from layout text: panels' offsets added at every depth, the click point of each
// kind of control, and names the layout lacks.
#include "support/layout_point.h"

#include <gtest/gtest.h>

#include "ui/exceptions.h"

namespace testing_support {
namespace {

const char* const kForm =
    "object Form1: TForm1\n"
    "  Left = 300\n"
    "  Top = 200\n"
    "  ClientWidth = 328\n"
    "  ClientHeight = 184\n"
    "  object BitBtn3: TBitBtn\n"
    "    Left = 85\n"
    "    Top = 151\n"
    "    Width = 75\n"
    "    Height = 25\n"
    "  end\n"
    "  object CheckBox1: TCheckBox\n"
    "    Left = 111\n"
    "    Top = 103\n"
    "    Width = 118\n"
    "    Height = 17\n"
    "  end\n"
    "  object Panel2: TPanel\n"
    "    Left = 15\n"
    "    Top = 74\n"
    "    Width = 315\n"
    "    Height = 106\n"
    "    object Button1: TButton\n"
    "      Left = 107\n"
    "      Top = 82\n"
    "      Width = 75\n"
    "      Height = 20\n"
    "    end\n"
    "    object Panel9: TPanel\n"
    "      Left = 10\n"
    "      Top = 5\n"
    "      object CheckBox4: TCheckBox\n"
    "        Left = 64\n"
    "        Top = 55\n"
    "        Width = 193\n"
    "        Height = 17\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "  object Button1Twin: TButton\n"
    "    Left = 1\n"
    "    Top = 1\n"
    "    Width = 2\n"
    "    Height = 2\n"
    "  end\n"
    "end\n";

TEST(LayoutPoint, FindsControlsAtEveryDepthInClientCoordinates) {
  const ui::LayoutNode root = ui::ParseLayout(kForm, "test");
  struct Case {
    const char* name;
    int left, top, width, height;
    int x, y;  // the click point
  };
  const Case cases[] = {
      {"BitBtn3", 85, 151, 75, 25, 122, 163},      // a button: its centre, rounded down
      {"CheckBox1", 111, 103, 118, 17, 119, 111},  // a check box: its mark, not its caption's middle
      {"Panel2", 15, 74, 315, 106, 172, 127},
      {"Button1", 15 + 107, 74 + 82, 75, 20, 159, 166},            // inside a panel: the panel's offset added
      {"CheckBox4", 15 + 10 + 64, 74 + 5 + 55, 193, 17, 97, 142},  // two panels deep
      {"Form1", 0, 0, 328, 184, 164, 92},  // the form: its client area, not its place on the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ControlRect> rect = FindControl(root, c.name);
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(rect->left, c.left);
    EXPECT_EQ(rect->top, c.top);
    EXPECT_EQ(rect->width, c.width);
    EXPECT_EQ(rect->height, c.height);
    const Point p = ClickPoint(*rect);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

TEST(LayoutPoint, UnknownNamesAndBadValues) {
  const ui::LayoutNode root = ui::ParseLayout(kForm, "test");
  for (const char* name : {"Button", "button1", "", "TButton"}) {
    EXPECT_FALSE(FindControl(root, name).has_value()) << name;
  }
  const ui::LayoutNode bad =
      ui::ParseLayout("object Form1: TForm1\n  object B: TButton\n    Left = 'ten'\n  end\nend\n", "bad");
  EXPECT_THROW(FindControl(bad, "B"), ui::Exception);
}

}  // namespace
}  // namespace testing_support
