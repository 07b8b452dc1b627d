#include "platform/classes/name_map.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct LessIgnoringCase {
  bool operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return FoldCase(x) < FoldCase(y); });
  }
};

// A name of the pool in a random letter case.
std::string Spelled(const std::string& name, std::mt19937& random) {
  std::string s = name;
  for (char& c : s)
    if (random() % 2) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Inserts, renames (out under one name, in under another, as a component's index does) and
// deletes at random, against a plain ordered map; enough names that the table grows and its
// probe runs wrap around the end.
template <class Table>
void AgreeWithAPlainMap() {
  std::vector<std::string> pool;
  for (int i = 0; i < 300; ++i) pool.push_back("name" + std::to_string(i * 7919 % 1000) + (i % 3 ? "x" : ""));
  pool.push_back("");
  pool.push_back("Z");
  pool.push_back("z_");
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    Table table;
    std::map<std::string, int, LessIgnoringCase> plain;
    auto pick = [&] { return Spelled(pool[random() % pool.size()], random); };
    for (int step = 0; step < 20000; ++step) {
      const std::string name = pick();
      const int value = static_cast<int>(random() % 1000);
      switch (random() % 4) {
        case 0: {  // insert
          const bool added = plain.try_emplace(name, value).second;
          ASSERT_EQ(table.TryAdd(name, value), added) << name;
          break;
        }
        case 1: {  // rename: out under its name, in under a new one
          if (plain.erase(name) == 0) {
            ASSERT_FALSE(table.Erase(name)) << name;
            break;
          }
          ASSERT_TRUE(table.Erase(name)) << name;
          const std::string renamed = pick();
          plain[renamed] = value;
          table.Set(renamed, value);
          break;
        }
        case 2:  // delete
          ASSERT_EQ(table.Erase(name), plain.erase(name) == 1) << name;
          break;
        default:  // overwrite
          plain[name] = value;
          table.Set(name, value);
      }
      ASSERT_EQ(table.Count(), plain.size()) << "seed " << seed << " step " << step;
    }
    for (const std::string& name : pool) {
      const std::string asked = Spelled(name, random);
      auto it = plain.find(asked);
      const int* found = table.Find(std::string_view(asked));
      ASSERT_EQ(found != nullptr, it != plain.end()) << asked;
      if (found) {
        EXPECT_EQ(*found, it->second) << asked;
      }
    }
  }
}

TEST(NameMap, AgreesWithAPlainMapThroughInsertsRenamesAndDeletes) {
  AgreeWithAPlainMap<TNameMap<int, std::string>>();
  // As full as a table may be made: three quarters, and seven eighths.
  AgreeWithAPlainMap<THashTable<std::string, int, TFoldedNameHash, TFoldedNameEqual, 6>>();
  AgreeWithAPlainMap<THashTable<std::string, int, TFoldedNameHash, TFoldedNameEqual, 7>>();
}

TEST(NameMap, KeysByPointerAndClears) {
  int objects[64];
  THashTable<const void*, int, TPointerHash, std::equal_to<>> table;
  table.Reserve(64);
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(table.TryAdd(&objects[i], i));
  EXPECT_FALSE(table.TryAdd(&objects[3], 99));
  for (int i = 0; i < 64; i += 2) EXPECT_TRUE(table.Erase(&objects[i]));
  for (int i = 0; i < 64; ++i) {
    const int* found = table.Find(static_cast<const void*>(&objects[i]));
    ASSERT_EQ(found != nullptr, i % 2 == 1) << i;
    if (found) {
      EXPECT_EQ(*found, i);
    }
  }
  EXPECT_EQ(table.Count(), 32u);
  table.Clear();
  EXPECT_TRUE(table.Empty());
  EXPECT_FALSE(table.Contains(static_cast<const void*>(&objects[1])));
}

// A table of objects keyed by their own names: looked up by a name, it gives back the object.
struct Named {
  std::string Name;
};
struct NamedHash {
  std::size_t operator()(const Named* n) const { return TFoldedNameHash{}(n->Name); }
  std::size_t operator()(std::string_view name) const { return TFoldedNameHash{}(name); }
};
struct NamedEqual {
  bool operator()(const Named* a, const Named* b) const { return SameText(a->Name, b->Name); }
  bool operator()(const Named* a, std::string_view b) const { return SameText(a->Name, b); }
};
struct NoValue {};

TEST(NameMap, ObjectsKeyedByTheirOwnNamesAreFoundByName) {
  std::vector<Named> objects;
  for (int i = 0; i < 100; ++i) objects.push_back({"Timer" + std::to_string(i)});
  THashTable<const Named*, NoValue, NamedHash, NamedEqual> table;
  for (const Named& n : objects) EXPECT_TRUE(table.TryAdd(&n, {}));
  Named twin{"TIMER7"};
  EXPECT_FALSE(table.TryAdd(&twin, {}));  // the name is taken, ignoring case
  const Named* const* found = table.FindKey(std::string_view("timer42"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, &objects[42]);
  EXPECT_EQ(*table.FindKey(std::string_view("Timer7")), &objects[7]);
  EXPECT_TRUE(table.Erase(std::string_view("TIMER42")));
  EXPECT_EQ(table.FindKey(std::string_view("Timer42")), nullptr);
  EXPECT_EQ(table.Count(), 99u);
}

}  // namespace
