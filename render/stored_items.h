#pragma once
// The items that the standard libraries keep as binary data of their own in a form file, decoded
// for the pictures: a tree view's nodes, a list view's items and a check-list box's check states.
// Decoding never throws: data that does not follow its layout is refused with a reason.
//
// Tree nodes. The other dialect writes "Items.NodeData" in its newer versions: a version byte
// (1 and 3 for 32-bit writers, 2 and 4 for 64-bit ones; the first versions had none), the count
// of top-level nodes, then each node in turn: its size, its image, selected, state and overlay
// indexes (version 3 and 4: also its expanded image), its data pointer, its count of children
// (version 3 and 4: then an enabled byte), the length of its text and the text in UTF-16, then
// its children. Its older versions wrote "Items.Data": the count, then each node's size, the
// four indexes, the data pointer, the count of children and the text as a short 8-bit string.
// This dialect writes "Items.Data" itself, told by -7 in front: a stream version (1: with the
// data pointer, 2: without), the count of top-level nodes, then each node's four indexes (the
// pointer), the count of children, its height, an expanded byte, its text's length and its text
// in UTF-8.
//
// List items. The other dialect writes "Items.ItemData": a version byte (1 to 6; an even one
// from a 64-bit writer), the data's size and the count of items, then each item's image, state
// and overlay indexes, its count of sub-items, (from version 3) its group, its data pointer,
// its caption (a length byte and UTF-16) and each sub-item's text so (from version 5 with a
// data pointer each); older versions wrote "Items.Data" with short 8-bit strings and no group.
// This dialect writes "Items.LazData": the size and the count, then each item's four numbers,
// its caption and its sub-items as 32-bit lengths with UTF-8 text.
//
// Check states: this dialect's check-list box writes "Data": the count, then one byte a state
// (0 unchecked, 1 checked, 2 greyed). The other dialect does not stream check states at all.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/code_pages.h"

struct StoredTreeNode {
  std::string Text;
  std::int32_t ImageIndex = -1;
  std::int32_t SelectedIndex = -1;
  std::int32_t StateIndex = -1;
  bool Expanded = false;  // only this dialect's stream says
  std::vector<StoredTreeNode> Children;
};

struct StoredListItem {
  std::string Caption;
  std::int32_t ImageIndex = -1;
  std::int32_t StateIndex = -1;
  std::vector<std::string> SubItems;
};

// How deep stored tree nodes may nest; deeper data is refused.
inline constexpr int MaxStoredNodeDepth = 256;

// The nodes of a tree view's property of that name ("NodeData" or "Data", as the property
// "Items.NodeData" or "Items.Data" ends); 8-bit texts are in codePage.
bool DecodeTreeNodes(std::string_view data, std::string_view property, TCodePage codePage,
                     std::vector<StoredTreeNode>& nodes, std::string& error);
// The items of a list view's property of that name ("ItemData", "Data" or "LazData").
bool DecodeListItems(std::string_view data, std::string_view property, TCodePage codePage,
                     std::vector<StoredListItem>& items, std::string& error);
// A check-list box's states, one an item.
bool DecodeCheckStates(std::string_view data, std::vector<std::uint8_t>& states, std::string& error);
