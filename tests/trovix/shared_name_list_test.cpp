// The foreign-name list whose storage the lists of the same names share: each list reads as its
// own string list would, whatever the others do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/exceptions.h"
#include "trovix/shared_name_list.h"

namespace {

using Names = std::vector<std::string>;

TEST(SharedNameList, ListsFollowingEachOtherReadAsTheirOwn) {
  TSharedNameList first, second, third;
  for (const char* name : {"Table1", "Query1", "Timer1"}) first.Add(name);
  // The second follows the first's names and then parts from them; the third starts elsewhere.
  second.Add("Table1", &first);
  second.Add("Query1");
  second.Add("Menu1");
  third.Add("Query1", &first);
  first.Add("Timer2");

  struct Row {
    const TSharedNameList* List;
    Names Expected;
  };
  const Row rows[] = {{&first, {"Table1", "Query1", "Timer1", "Timer2"}},
                      {&second, {"Table1", "Query1", "Menu1"}},
                      {&third, {"Query1"}}};
  for (const Row& row : rows) {
    EXPECT_EQ(row.List->Items(), row.Expected);
    EXPECT_EQ(row.List->Count(), static_cast<int>(row.Expected.size()));
    for (int i = 0; i < row.List->Count(); ++i) EXPECT_EQ((*row.List)[i], row.Expected[static_cast<std::size_t>(i)]);
  }
}

TEST(SharedNameList, IndexOfIgnoresCaseAndSeesOnlyTheListsOwnNames) {
  TSharedNameList longer, shorter;
  for (const char* name : {"Table1", "Query1", "Table1", "Timer1"}) longer.Add(name);
  shorter.Add("Table1", &longer);
  shorter.Add("Query1");
  struct Case {
    const TSharedNameList* List;
    const char* Name;
    int Expected;
  };
  const Case cases[] = {{&longer, "TABLE1", 0},   {&longer, "timer1", 3},  {&shorter, "query1", 1},
                        {&shorter, "Timer1", -1}, {&shorter, "Menu1", -1}, {&longer, "", -1}};
  for (const Case& c : cases) EXPECT_EQ(c.List->IndexOf(c.Name), c.Expected) << c.Name;
}

TEST(SharedNameList, DeleteAndClearChangeOnlyTheirOwnList) {
  TSharedNameList first, second;
  for (const char* name : {"A", "B", "C"}) first.Add(name);
  for (const char* name : {"A", "B", "C"}) second.Add(name, &first);
  second.Delete(1);
  EXPECT_EQ(second.Items(), (Names{"A", "C"}));
  EXPECT_EQ(second.IndexOf("c"), 1);
  EXPECT_EQ(second.IndexOf("b"), -1);
  EXPECT_EQ(first.Items(), (Names{"A", "B", "C"}));
  first.Delete(0);
  EXPECT_EQ(first.Items(), (Names{"B", "C"}));
  EXPECT_EQ(first.IndexOf("C"), 1);
  first.Clear();
  EXPECT_EQ(first.Count(), 0);
  EXPECT_EQ(second.Items(), (Names{"A", "C"}));
  EXPECT_THROW(first[0], EListError);
  EXPECT_THROW(second.Delete(2), EListError);
}

}  // namespace
