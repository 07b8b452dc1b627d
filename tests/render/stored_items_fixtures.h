#pragma once
// The binary item data of tree views, list views and check-list boxes, written as each library's
// layout prescribes, for the tests.

#include <cstdint>
#include <string>
#include <vector>

struct FixtureNode {
  std::string Text;
  int ImageIndex = -1;
  bool Expanded = false;
  std::vector<FixtureNode> Children;
};

// The other dialect's "Items.NodeData" of a version (1 to 4), or of its first layout (0: no
// version byte).
std::string WideNodeData(const std::vector<FixtureNode>& nodes, int version);
// Its older "Items.Data": short 8-bit texts.
std::string OldNodeData(const std::vector<FixtureNode>& nodes);
// This dialect's "Items.Data" of a stream version (1, with data pointers of pointerSize bytes;
// or 2).
std::string LclNodeData(const std::vector<FixtureNode>& nodes, int version, int pointerSize = 8);

struct FixtureItem {
  std::string Caption;
  int ImageIndex = -1;
  std::vector<std::string> SubItems;
  int StateIndex = -1;
};

// The other dialect's "Items.ItemData" (version 1 to 6) and older "Items.Data", and this
// dialect's "Items.LazData".
std::string WideItemData(const std::vector<FixtureItem>& items, int version);
std::string OldItemData(const std::vector<FixtureItem>& items);
std::string LazItemData(const std::vector<FixtureItem>& items);

// This dialect's check-list box "Data": the count, then a byte a state.
std::string CheckStateData(const std::vector<std::uint8_t>& states);
