// What a picture reads of a component: the published value where its class publishes the
// property, else what the form file held, as the filer kept it.

#include "render/property_values.h"

#include <gtest/gtest.h>

#include "platform/classes/component_filer.h"
#include "platform/designer/form_files.h"
#include "tests/designer/session_fixture.h"

namespace {

using PropertyValuesTest = SessionTest;

TEST_F(PropertyValuesTest, PublishedValuesWinAndTheFileAnswersTheRest) {
  const std::string text =
      "object Form1: TForm1\r\n  Caption = 'x'\r\n  ClientHeight = 200\r\n  ClientWidth = 300\r\n"
      "  object Button1: TButton\r\n    Left = 8\r\n    Top = 8\r\n    Caption = 'OK'\r\n"
      "    Font.Name = 'Tahoma'\r\n    ParentFont = False\r\n  end\r\n"
      "  object List1: TListBox\r\n    Left = 8\r\n    Top = 40\r\n"
      "    Items.Strings = (\r\n      'one'\r\n      'two')\r\n  end\r\nend\r\n";
  TComponent& root = OpenFormBytes(*Session, text, {});
  auto& button = static_cast<TControl&>(*root.FindComponent("Button1"));
  button.SetCaption("Go");
  const PropertyValues values(button);
  EXPECT_EQ(values.Text("Caption"), "Go") << "the current value, not the file's";
  ASSERT_TRUE(StreamedValue(button, "caption"));
  EXPECT_EQ(StreamedValue(button, "caption")->Text, "OK");
  EXPECT_EQ(values.Text("Font.Name"), "Tahoma");
  EXPECT_EQ(values.Find("Font"), nullptr) << "a sub-object is no value";
  struct Row {
    const char* Name;
    bool InFile;
  } rows[] = {{"Caption", true}, {"LEFT", true}, {"Font.Name", true}, {"Width", false}, {"Hint", false}};
  for (const Row& r : rows) EXPECT_EQ(values.InFile(r.Name), r.InFile) << r.Name;
  EXPECT_EQ(PropertyValues(*root.FindComponent("List1")).Strings("Items.Strings"),
            (std::vector<std::string>{"one", "two"}));
  EXPECT_FALSE(StreamedValue(root, "Items.Strings"));
}

}  // namespace
