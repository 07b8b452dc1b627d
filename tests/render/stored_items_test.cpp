// The item data that tree views, list views and check-list boxes store, read in every layout the
// libraries write, and damaged data refused with a reason.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/stored_items.h"
#include "tests/render/picture_fixtures.h"
#include "tests/render/stored_items_fixtures.h"

namespace {

// "Text(image)[children]" for each node, so that one string shows the whole tree.
std::string Describe(const std::vector<StoredTreeNode>& nodes) {
  std::string out;
  for (const StoredTreeNode& node : nodes) {
    out += node.Text + "(" + std::to_string(node.ImageIndex) + (node.Expanded ? "+" : "") + ")";
    if (!node.Children.empty()) out += "[" + Describe(node.Children) + "]";
  }
  return out;
}

const std::vector<FixtureNode> Tree = {
    {"Fruit", 0, true, {{"Apple", 1, false, {}}, {"Pear \xE2\x82\xAC", 2, false, {{"Ripe", 3, false, {}}}}}},
    {"Nuts", 4, false, {}},
};

TEST(StoredItemsTest, TreeNodesAreReadInEveryLayout) {
  struct Case {
    const char* Layout;
    std::string Property;
    std::string Data;
    std::string Expected;
  };
  const std::string wide = "Fruit(0)[Apple(1)Pear \xE2\x82\xAC(2)[Ripe(3)]]Nuts(4)";
  const Case cases[] = {
      {"wide, no version", "NodeData", WideNodeData(Tree, 0), wide},
      {"wide, version 1", "NodeData", WideNodeData(Tree, 1), wide},
      {"wide, version 2 (64-bit)", "NodeData", WideNodeData(Tree, 2), wide},
      {"wide, version 3", "NodeData", WideNodeData(Tree, 3), wide},
      {"wide, version 4 (64-bit)", "NodeData", WideNodeData(Tree, 4), wide},
      {"LCL, stream version 2", "Data", LclNodeData(Tree, 2),
       "Fruit(0+)[Apple(1)Pear \xE2\x82\xAC(2)[Ripe(3)]]Nuts(4)"},
      {"LCL, version 1, 32-bit", "Data", LclNodeData(Tree, 1, 4),
       "Fruit(0+)[Apple(1)Pear \xE2\x82\xAC(2)[Ripe(3)]]Nuts(4)"},
      {"LCL, version 1, 64-bit", "Data", LclNodeData(Tree, 1, 8),
       "Fruit(0+)[Apple(1)Pear \xE2\x82\xAC(2)[Ripe(3)]]Nuts(4)"},
  };
  for (const Case& c : cases) {
    std::vector<StoredTreeNode> nodes;
    std::string error;
    EXPECT_TRUE(DecodeTreeNodes(c.Data, c.Property, TCodePage::Windows1252, nodes, error)) << c.Layout << ": " << error;
    EXPECT_EQ(Describe(nodes), c.Expected) << c.Layout;
  }
  // The older layout's texts are 8-bit, in the file's code page: 0x80 is the euro sign.
  std::vector<FixtureNode> old = Tree;
  old[0].Children[1].Text = "Pear \x80";
  std::vector<StoredTreeNode> nodes;
  std::string error;
  ASSERT_TRUE(DecodeTreeNodes(OldNodeData(old), "Data", TCodePage::Windows1252, nodes, error)) << error;
  EXPECT_EQ(Describe(nodes), wide);
}

TEST(StoredItemsTest, DamagedTreeNodesAreRefusedWithAReason) {
  const std::string good = WideNodeData(Tree, 3);
  std::string deep;
  Put32(deep, 1);
  for (int level = 0; level < MaxStoredNodeDepth + 5; ++level) {
    std::string record;
    for (int n : {-1, -1, -1, -1, 0, 1}) Put32(record, static_cast<std::uint32_t>(n));
    record += '\0';
    Put32(deep, static_cast<std::uint32_t>(record.size()));
    deep += record;
  }
  std::string lclText = LclNodeData({{"Long", -1, false, {}}}, 2);
  lclText.resize(lclText.size() - 2);
  struct Case {
    const char* What;
    std::string Property;
    std::string Data;
  };
  const Case cases[] = {
      {"cut in the middle", "NodeData", good.substr(0, good.size() / 2)},
      {"one byte more", "NodeData", good + "x"},
      {"empty", "NodeData", ""},
      {"nested beyond the limit", "Data", deep},
      {"a text cut short", "Data", lclText},
      {"an unknown stream version", "Data", LclNodeData(Tree, 3)},
      {"an unknown property", "Nodes", good},
  };
  for (const Case& c : cases) {
    std::vector<StoredTreeNode> nodes;
    std::string error;
    EXPECT_FALSE(DecodeTreeNodes(c.Data, c.Property, TCodePage::Windows1252, nodes, error)) << c.What;
    EXPECT_FALSE(error.empty()) << c.What;
  }
}

TEST(StoredItemsTest, ListItemsAreReadInEveryLayout) {
  const std::vector<FixtureItem> items = {{"First", 0, {"a", "b"}}, {"Second \xC3\xA9", 1, {}}, {"Third", -1, {"c"}}};
  struct Case {
    const char* Layout;
    std::string Property;
    std::string Data;
  };
  std::vector<FixtureItem> ansi = items;
  ansi[1].Caption = "Second \xE9";
  const Case cases[] = {
      {"wide, version 1", "ItemData", WideItemData(items, 1)},
      {"wide, version 2", "ItemData", WideItemData(items, 2)},
      {"wide, version 3", "ItemData", WideItemData(items, 3)},
      {"wide, version 4", "ItemData", WideItemData(items, 4)},
      {"wide, version 5", "ItemData", WideItemData(items, 5)},
      {"wide, version 6", "ItemData", WideItemData(items, 6)},
      {"older, 8-bit", "Data", OldItemData(ansi)},
      {"LCL", "LazData", LazItemData(items)},
  };
  for (const Case& c : cases) {
    std::vector<StoredListItem> read;
    std::string error;
    ASSERT_TRUE(DecodeListItems(c.Data, c.Property, TCodePage::Windows1252, read, error)) << c.Layout << ": " << error;
    ASSERT_EQ(read.size(), items.size()) << c.Layout;
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(read[i].Caption, items[i].Caption) << c.Layout;
      EXPECT_EQ(read[i].ImageIndex, items[i].ImageIndex) << c.Layout;
      EXPECT_EQ(read[i].SubItems, items[i].SubItems) << c.Layout;
    }
  }
}

TEST(StoredItemsTest, DamagedListItemsAndCheckStatesAreRefused) {
  const std::string items = WideItemData({{"First", 0, {"a", "b"}}}, 3);
  std::string manySubItems = LazItemData({{"x", 0, {}}});
  manySubItems.replace(8 + 12, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  struct Case {
    const char* What;
    std::string Property;
    std::string Data;
  };
  const Case cases[] = {
      {"cut short", "ItemData", items.substr(0, items.size() - 10)},
      {"version 7", "ItemData", "\x07" + items.substr(1)},
      {"more sub-items than bytes", "LazData", manySubItems},
      {"empty", "Data", ""},
  };
  for (const Case& c : cases) {
    std::vector<StoredListItem> read;
    std::string error;
    EXPECT_FALSE(DecodeListItems(c.Data, c.Property, TCodePage::Windows1252, read, error)) << c.What;
    EXPECT_FALSE(error.empty()) << c.What;
  }
  std::vector<std::uint8_t> states;
  std::string error;
  ASSERT_TRUE(DecodeCheckStates(CheckStateData({0, 1, 2}), states, error)) << error;
  EXPECT_EQ(states, (std::vector<std::uint8_t>{0, 1, 2}));
  const std::string cut = CheckStateData({1, 1, 1});
  EXPECT_FALSE(DecodeCheckStates(cut.substr(0, cut.size() - 1), states, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
