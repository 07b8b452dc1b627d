#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/lists.h"

namespace {

std::string Contents(const TList<int*>& list, const std::vector<int*>& values) {
  std::string s;
  for (int* item : list) {
    auto it = std::find(values.begin(), values.end(), item);
    s += item ? std::to_string(it - values.begin()) : std::string("nil");
    s += ' ';
  }
  return s;
}

TEST(TListIndexErrors, EveryOperationNamesTheBadIndex) {
  int a = 0, b = 0;
  TList<int*> list;
  list.Add(&a);
  list.Add(&b);
  struct Case {
    const char* What;
    std::function<void()> Call;
    const char* Message;
  };
  const Case cases[] = {
      {"Get -1", [&] { list.Get(-1); }, "List index out of bounds (-1)"},
      {"Get Count", [&] { list[2]; }, "List index out of bounds (2)"},
      {"Put", [&] { list.Put(5, nullptr); }, "List index out of bounds (5)"},
      {"Delete", [&] { list.Delete(2); }, "List index out of bounds (2)"},
      {"Insert past the end", [&] { list.Insert(3, &a); }, "List index out of bounds (3)"},
      {"Exchange first bad", [&] { list.Exchange(7, 0); }, "List index out of bounds (7)"},
      {"Exchange second bad", [&] { list.Exchange(0, 9); }, "List index out of bounds (9)"},
  };
  for (const Case& k : cases) {
    try {
      k.Call();
      ADD_FAILURE() << k.What << " raised nothing";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), k.Message) << k.What;
    }
  }
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], &a) << "an Exchange with one bad index moved nothing";
  EXPECT_EQ(list[1], &b);
}

TEST(TListEditing, PutNilThenPackCloseTheGapsAndIndexOfFindsPositions) {
  int v[5] = {};
  std::vector<int*> values;
  TList<int*> list;
  for (int& x : v) {
    values.push_back(&x);
    list.Add(&x);
  }
  list.Put(1, nullptr);
  list.Put(3, nullptr);
  EXPECT_EQ(list.Count(), 5) << "a nil entry stays until Pack";
  EXPECT_EQ(list.IndexOf(nullptr), 1);
  EXPECT_EQ(list.IndexOf(&v[4]), 4);
  list.Pack();
  EXPECT_EQ(Contents(list, values), "0 2 4 ");
  list.Insert(0, &v[3]);
  list.Exchange(0, 3);
  EXPECT_EQ(Contents(list, values), "4 0 2 3 ");
  list.Delete(1);
  EXPECT_EQ(Contents(list, values), "4 2 3 ");
  EXPECT_EQ(list.IndexOf(&v[1]), -1);
  EXPECT_EQ(list.IndexOf(nullptr), -1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(TListEditing, AnOwningListFindsAndPacksItsItems) {
  TList<std::unique_ptr<std::string>> list;
  list.Add(std::make_unique<std::string>("a"));
  list.Add(nullptr);
  list.Add(std::make_unique<std::string>("c"));
  const std::string* c = list[2].get();
  EXPECT_EQ(list.IndexOf(nullptr), 1);
  EXPECT_EQ(list.IndexOf(c), 2);
  list.Pack();
  EXPECT_EQ(list.IndexOf(c), 1);
}

TEST(TStringList, IndexOfIgnoresCaseAndTheListKeepsItsOrder) {
  TStringList names;
  names.Add("Table1");
  names.Add("Query1");
  names.Insert(0, "DataSource1");
  struct Case {
    const char* Asked;
    int Expected;
  };
  const Case cases[] = {{"Table1", 1}, {"TABLE1", 1}, {"query1", 2}, {"datasource1", 0}, {"Table", -1}, {"", -1}};
  for (const Case& k : cases) EXPECT_EQ(names.IndexOf(k.Asked), k.Expected) << k.Asked;
  EXPECT_EQ(names.Items(), (std::vector<std::string>{"DataSource1", "Table1", "Query1"})) << "unsorted";
  EXPECT_THROW(names.Strings(3), EListError);
  EXPECT_THROW(names.Delete(-1), EListError);
  names.Delete(1);
  EXPECT_EQ(names[1], "Query1");
}

TEST(TComponentList, HoldsWithoutOwning) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  {
    TComponentList list;
    list.Add(a);
    EXPECT_EQ(list.IndexOf(a), 0);
    EXPECT_THROW(list.Items(1), EListError);
  }
  EXPECT_EQ(owner.ComponentCount(), 1);
}

}  // namespace
