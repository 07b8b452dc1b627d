// The foreign-name list whose storage the lists of the same names share: each list reads as its
// own string list would, whatever the others do.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/classes/component.h"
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

// A list of many runs of a storage, whether few names each (put together into storage of its
// own) or many (kept as runs), reads as its names and leaves the storage as it was.
TEST(SharedNameList, ManyRunsReadAsTheirNames) {
  auto storage = std::make_shared<TSharedNameList::Storage>();
  for (int i = 0; i < 2000; ++i) storage->Append("N" + std::to_string(i));
  struct Case {
    int Runs, Length;  // runs of that many names, each after a gap of one
  };
  for (const Case c : {Case{150, 1}, Case{100, 10}}) {
    TSharedNameList list;
    Names expected;
    for (int r = 0; r < c.Runs; ++r) {
      const int begin = r * (c.Length + 1);
      list.AddRun(storage, begin, begin + c.Length);
      for (int place = begin; place < begin + c.Length; ++place) expected.push_back((*storage)[place]);
    }
    EXPECT_EQ(list.Items(), expected);
    const int gap = c.Length;  // the first name left out
    EXPECT_EQ(list.IndexOf("n" + std::to_string(gap + 1)), c.Length);
    EXPECT_EQ(list.IndexOf("N" + std::to_string(gap)), -1);
    EXPECT_EQ(list[list.Count() - 1], expected.back());
    list.Add("N0");
    EXPECT_EQ(list.IndexOf("N0"), 0);
    EXPECT_EQ(list.Count(), static_cast<int>(expected.size()) + 1);
  }
  EXPECT_EQ(storage->Count(), 2000);
  EXPECT_EQ(storage->Find("N5", 0, 2000), 5);
}

// Lists that add, add runs of a storage, delete, clear and share in any order read exactly as plain
// lists of their names, also once they hold so many runs that they put them together.
TEST(SharedNameList, AnyMixOfChangesReadsAsPlainLists) {
  std::mt19937 random(7);
  const std::vector<std::string> pool{"A", "b", "B", "C", "Table1", "table1", "D", "E", "F", "G"};
  auto storage = std::make_shared<TSharedNameList::Storage>();
  for (int i = 0; i < 200; ++i) storage->Append(pool[random() % pool.size()]);
  constexpr int Lists = 5;
  for (int round = 0; round < 60; ++round) {
    TSharedNameList lists[Lists];
    std::vector<std::string> plain[Lists];
    for (int step = 0; step < 400; ++step) {
      const int which = static_cast<int>(random() % Lists);
      TSharedNameList& list = lists[which];
      std::vector<std::string>& names = plain[which];
      const unsigned what = random() % 24;
      if (what < 13) {
        const std::string& name = pool[random() % pool.size()];
        const TSharedNameList* related = &lists[random() % Lists];
        EXPECT_EQ(list.Add(name, random() % 2 ? related : nullptr), static_cast<int>(names.size()));
        names.push_back(name);
      } else if (what < 18 && !names.empty()) {
        const int at = static_cast<int>(random() % names.size());
        list.Delete(at);
        names.erase(names.begin() + at);
      } else if (what == 18) {
        const int other = static_cast<int>(random() % Lists);
        list.Share(lists[other]);
        names = plain[other];
      } else if (what == 19 && random() % 4 == 0) {
        list.Clear();
        names.clear();
      } else if (what >= 20) {
        const int begin = static_cast<int>(random() % 200);
        const int end = std::min(200, begin + static_cast<int>(random() % 4));
        list.AddRun(storage, begin, end);
        for (int place = begin; place < end; ++place) names.push_back((*storage)[place]);
      }
      for (int i = 0; i < Lists; ++i) {
        ASSERT_EQ(lists[i].Items(), plain[i]) << round << " " << step;
        ASSERT_EQ(lists[i].Count(), static_cast<int>(plain[i].size()));
        for (std::size_t j = 0; j < plain[i].size(); ++j) ASSERT_EQ(lists[i][static_cast<int>(j)], plain[i][j]);
        for (const std::string& name : pool) {
          int expected = -1;
          for (std::size_t j = 0; j < plain[i].size(); ++j)
            if (SameText(plain[i][j], name)) {
              expected = static_cast<int>(j);
              break;
            }
          ASSERT_EQ(lists[i].IndexOf(name), expected) << round << " " << step << " " << name;
        }
      }
    }
  }
}
}  // namespace
