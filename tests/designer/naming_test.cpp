#include "platform/designer/component_naming.h"
#include "session_fixture.h"

TEST(DesignerNaming, BaseNameDropsTheLeadingT) {
  struct Row {
    const char* Class;
    const char* Base;
  };
  const Row rows[] = {
      {"TTable", "Table"}, {"TTrovebar", "Trovebar"}, {"TField", "Field"}, {"TForm1", "Form1"}, {"T", "T"},
      {"T3D", "T3D"},      {"MyClass", "MyClass"},
  };
  for (const Row& r : rows) EXPECT_EQ(DesignerBaseName(r.Class), r.Base) << r.Class;
}

using DropNaming = SessionTest;

TEST_F(DropNaming, LowestFreeNumberPerClass) {
  EXPECT_EQ(Drop("TTable")->Name(), "Table1");
  TComponent* second = Drop("TTable");
  EXPECT_EQ(second->Name(), "Table2");
  EXPECT_EQ(Drop("TQuery")->Name(), "Query1");
  delete Form->FindComponent("Table1");
  EXPECT_EQ(Drop("TTable")->Name(), "Table1");
  EXPECT_EQ(Drop("TTable")->Name(), "Table3");
  EXPECT_EQ(NextComponentName(*Form, "TTrovebar"), "Trovebar1");
}

TEST_F(DropNaming, TheNextNumberIsTheLowestFreeAfterDeletesAndRenames) {
  for (const char* expected : {"Timer1", "Timer2", "Timer3"}) EXPECT_EQ(Drop("TTimer")->Name(), expected);
  struct Step {
    const char* What;
    std::function<void()> Change;
    const char* Next;
  };
  const Step steps[] = {
      {"a deleted name is free again", [&] { delete Form->FindComponent("Timer2"); }, "Timer2"},
      {"then the numbers go on", [] {}, "Timer4"},
      {"a renamed component frees its number", [&] { Form->FindComponent("Timer1")->SetName("Clock"); }, "Timer1"},
      {"the root's name is taken", [&] { Form->SetName("Timer5"); }, "Timer6"},
      {"and freed when the root is renamed", [&] { Form->SetName("Form1"); }, "Timer5"},
  };
  for (const Step& step : steps) {
    step.Change();
    EXPECT_EQ(Drop("TTimer")->Name(), step.Next) << step.What;
  }
}

TEST_F(DropNaming, TakenNamesIgnoreLetterCaseAndIncludeTheRoot) {
  Drop("TTimer", "TIMER1");
  Form->SetName("Timer2");
  EXPECT_EQ(Drop("TTimer")->Name(), "Timer3");
}

TEST_F(DropNaming, GivenNameIsUsedAndATakenOneLeavesNothing) {
  Drop("TTable", "Customers");
  int count = Form->ComponentCount();
  EXPECT_THROW(Drop("TQuery", "customers"), EComponentError);
  EXPECT_EQ(Form->ComponentCount(), count);
  EXPECT_EQ(SelectionNames(), std::vector<std::string>{"Customers"});
}
