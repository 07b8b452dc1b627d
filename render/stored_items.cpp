#include "render/stored_items.h"

#include "platform/classes/component.h"

namespace {

// Little-endian numbers and texts from the front of the data; a read past its end fails and
// leaves the cursor where it was.
class ByteCursor {
 public:
  explicit ByteCursor(std::string_view data) : FData(data) {}
  std::size_t Left() const { return FData.size() - FAt; }
  bool Byte(std::uint8_t& value) {
    if (Left() < 1) return false;
    value = static_cast<std::uint8_t>(FData[FAt++]);
    return true;
  }
  bool Int16(std::int16_t& value) {
    if (Left() < 2) return false;
    value = static_cast<std::int16_t>(Unsigned(2));
    return true;
  }
  bool Int32(std::int32_t& value) {
    if (Left() < 4) return false;
    value = static_cast<std::int32_t>(Unsigned(4));
    return true;
  }
  bool Skip(std::size_t count) {
    if (Left() < count) return false;
    FAt += count;
    return true;
  }
  bool Take(std::size_t count, std::string_view& bytes) {
    if (Left() < count) return false;
    bytes = FData.substr(FAt, count);
    FAt += count;
    return true;
  }
  // Text in UTF-16 of count units.
  bool Wide(std::size_t count, std::string& text) {
    std::string_view bytes;
    if (count > Left() / 2 || !Take(count * 2, bytes)) return false;
    DecodeUtf16LE(reinterpret_cast<const unsigned char*>(bytes.data()), count, text);
    return true;
  }
  // A short 8-bit string: its length byte, then its bytes.
  bool Short(TCodePage codePage, std::string& text) {
    std::uint8_t length = 0;
    std::string_view bytes;
    const std::size_t at = FAt;
    if (!Byte(length) || !Take(length, bytes)) {
      FAt = at;
      return false;
    }
    DecodeCodePage(bytes, codePage, text);
    return true;
  }
  // A short UTF-16 string: its length byte, then its units.
  bool ShortWide(std::string& text) {
    std::uint8_t length = 0;
    const std::size_t at = FAt;
    if (!Byte(length) || !Wide(length, text)) {
      FAt = at;
      return false;
    }
    return true;
  }
  // A UTF-8 string behind its 32-bit length.
  bool Long(std::string& text) {
    std::int32_t length = 0;
    std::string_view bytes;
    const std::size_t at = FAt;
    if (!Int32(length) || length < 0 || !Take(static_cast<std::size_t>(length), bytes)) {
      FAt = at;
      return false;
    }
    DecodeUtf8(bytes, text);
    return true;
  }

 private:
  std::uint32_t Unsigned(int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint32_t{static_cast<unsigned char>(FData[FAt + i])} << (8 * i);
    FAt += static_cast<std::size_t>(bytes);
    return value;
  }

  std::string_view FData;
  std::size_t FAt = 0;
};

bool Refuse(std::string& error, const char* reason) {
  error = reason;
  return false;
}

// The fixed part of a node of the other dialect's streams, in front of its text.
struct NodeRecord {
  bool ExpandedImage = false;  // a fifth index
  int Pointer = 4;             // the data pointer's size
  bool Enabled = false;        // an enabled byte behind the count of children
  bool WideText = true;        // UTF-16 behind a length byte, else a short 8-bit string
};

bool ReadSizedNode(ByteCursor& data, const NodeRecord& layout, TCodePage codePage, int depth, StoredTreeNode& node,
                   std::string& error) {
  if (depth > MaxStoredNodeDepth) return Refuse(error, "the tree's nodes nest too deeply");
  std::int32_t size = 0;
  std::string_view bytes;
  if (!data.Int32(size) || size < 0 || !data.Take(static_cast<std::size_t>(size), bytes))
    return Refuse(error, "a node of the tree is cut short");
  ByteCursor record(bytes);
  std::int32_t overlay = 0, expandedImage = 0, count = 0;
  std::uint8_t enabled = 0;
  const bool read = record.Int32(node.ImageIndex) && record.Int32(node.SelectedIndex) &&
                    record.Int32(node.StateIndex) && record.Int32(overlay) &&
                    (!layout.ExpandedImage || record.Int32(expandedImage)) &&
                    record.Skip(static_cast<std::size_t>(layout.Pointer)) && record.Int32(count) &&
                    (!layout.Enabled || record.Byte(enabled)) &&
                    (layout.WideText ? record.ShortWide(node.Text) : record.Short(codePage, node.Text));
  if (!read) return Refuse(error, "a node of the tree is shorter than its record");
  if (count < 0) return Refuse(error, "a node of the tree has a negative count of children");
  for (std::int32_t i = 0; i < count; ++i)
    if (!ReadSizedNode(data, layout, codePage, depth + 1, node.Children.emplace_back(), error)) return false;
  return true;
}

// The top-level count, then the nodes, which must take the rest of the data.
bool ReadSizedNodes(ByteCursor data, const NodeRecord& layout, TCodePage codePage, std::vector<StoredTreeNode>& nodes,
                    std::string& error) {
  nodes.clear();
  std::int32_t count = 0;
  if (!data.Int32(count) || count < 0) return Refuse(error, "the tree's count of nodes is missing");
  for (std::int32_t i = 0; i < count; ++i)
    if (!ReadSizedNode(data, layout, codePage, 1, nodes.emplace_back(), error)) return false;
  if (data.Left() != 0) return Refuse(error, "the tree's data holds more than its nodes");
  return true;
}

// The other dialect's newer nodes: behind a version byte, else (its first versions) without one.
bool DecodeWideNodes(std::string_view bytes, std::vector<StoredTreeNode>& nodes, std::string& error) {
  const auto version = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
  if (version >= 1 && version <= 4) {
    ByteCursor data(bytes);
    data.Skip(1);
    const NodeRecord layout{version >= 3, version % 2 == 0 ? 8 : 4, version >= 3, true};
    if (ReadSizedNodes(data, layout, TCodePage::UTF8, nodes, error)) return true;
  }
  std::string unversioned;
  if (ReadSizedNodes(ByteCursor(bytes), NodeRecord{}, TCodePage::UTF8, nodes, unversioned)) {
    error.clear();
    return true;
  }
  if (error.empty()) error = unversioned;
  return false;
}

// This dialect's own nodes, the stream ID and version read: no sizes, the text behind its length.
bool ReadLclNode(ByteCursor& data, int pointer, int depth, StoredTreeNode& node, std::string& error) {
  if (depth > MaxStoredNodeDepth) return Refuse(error, "the tree's nodes nest too deeply");
  std::int32_t overlay = 0, count = 0, height = 0, length = 0;
  std::uint8_t expanded = 0;
  std::string_view text;
  if (!data.Int32(node.ImageIndex) || !data.Int32(node.SelectedIndex) || !data.Int32(node.StateIndex) ||
      !data.Int32(overlay) || !data.Skip(static_cast<std::size_t>(pointer)) || !data.Int32(count) ||
      !data.Int32(height) || !data.Byte(expanded) || !data.Int32(length))
    return Refuse(error, "a node of the tree is cut short");
  if (length < 0 || !data.Take(static_cast<std::size_t>(length), text))
    return Refuse(error, "a node's text is cut short");
  if (count < 0) return Refuse(error, "a node of the tree has a negative count of children");
  DecodeUtf8(text, node.Text);
  node.Expanded = expanded != 0;
  for (std::int32_t i = 0; i < count; ++i)
    if (!ReadLclNode(data, pointer, depth + 1, node.Children.emplace_back(), error)) return false;
  return true;
}

bool DecodeLclNodes(ByteCursor data, std::vector<StoredTreeNode>& nodes, std::string& error) {
  std::int16_t version = 0;
  std::int32_t count = 0;
  if (!data.Int16(version) || !data.Int32(count) || count < 0) return Refuse(error, "the tree's header is cut short");
  if (version != 1 && version != 2) return Refuse(error, "the tree's data is of a version not known here");
  // The first version holds each node's data pointer, of the writer's size.
  for (const int pointer : version == 1 ? std::vector<int>{4, 8} : std::vector<int>{0}) {
    nodes.clear();
    ByteCursor rest = data;
    bool read = true;
    for (std::int32_t i = 0; i < count && read; ++i) read = ReadLclNode(rest, pointer, 1, nodes.emplace_back(), error);
    if (read && rest.Left() == 0) {
      error.clear();
      return true;
    }
    if (read) error = "the tree's data holds more than its nodes";
  }
  return false;
}

}  // namespace

bool DecodeTreeNodes(std::string_view data, std::string_view property, TCodePage codePage,
                     std::vector<StoredTreeNode>& nodes, std::string& error) {
  nodes.clear();
  error.clear();
  if (SameText(property, "NodeData")) return DecodeWideNodes(data, nodes, error);
  if (!SameText(property, "Data")) return Refuse(error, "the tree's nodes are of no kind known here");
  ByteCursor cursor(data);
  std::int32_t first = 0;
  if (cursor.Int32(first) && first == -7) return DecodeLclNodes(cursor, nodes, error);
  const NodeRecord old{false, 4, false, false};
  return ReadSizedNodes(ByteCursor(data), old, codePage, nodes, error);
}

namespace {

// The other dialect's items, each its numbers, caption and sub-items; sub-item images may follow.
bool ReadVclItems(ByteCursor data, int version, TCodePage codePage, std::vector<StoredListItem>& items,
                  std::string& error) {
  const bool wide = version > 0, group = version >= 3, subItemData = version >= 5;
  const std::size_t pointer = version > 0 && version % 2 == 0 ? 8 : 4;
  std::int32_t size = 0, count = 0;
  if (!data.Int32(size) || !data.Int32(count) || count < 0) return Refuse(error, "the list's header is cut short");
  for (std::int32_t i = 0; i < count; ++i) {
    StoredListItem& item = items.emplace_back();
    std::int32_t overlay = 0, subItems = 0, groupId = 0;
    if (!data.Int32(item.ImageIndex) || !data.Int32(item.StateIndex) || !data.Int32(overlay) || !data.Int32(subItems) ||
        (group && !data.Int32(groupId)) || !data.Skip(pointer) ||
        !(wide ? data.ShortWide(item.Caption) : data.Short(codePage, item.Caption)))
      return Refuse(error, "an item of the list is cut short");
    // Each sub-item takes a byte at least.
    if (subItems < 0 || static_cast<std::size_t>(subItems) > data.Left())
      return Refuse(error, "an item of the list has more sub-items than its data holds");
    for (std::int32_t j = 0; j < subItems; ++j) {
      std::string& text = item.SubItems.emplace_back();
      if (!(wide ? data.ShortWide(text) : data.Short(codePage, text)) || (subItemData && !data.Skip(pointer)))
        return Refuse(error, "a sub-item of the list is cut short");
    }
  }
  return true;
}

bool ReadLazItems(ByteCursor data, std::vector<StoredListItem>& items, std::string& error) {
  std::int32_t size = 0, count = 0;
  if (!data.Int32(size) || !data.Int32(count) || count < 0) return Refuse(error, "the list's header is cut short");
  for (std::int32_t i = 0; i < count; ++i) {
    StoredListItem& item = items.emplace_back();
    std::int32_t overlay = 0, subItems = 0;
    if (!data.Int32(item.ImageIndex) || !data.Int32(item.StateIndex) || !data.Int32(overlay) || !data.Int32(subItems) ||
        !data.Long(item.Caption))
      return Refuse(error, "an item of the list is cut short");
    // Each sub-item takes its length at least.
    if (subItems < 0 || static_cast<std::size_t>(subItems) > data.Left() / 4)
      return Refuse(error, "an item of the list has more sub-items than its data holds");
    for (std::int32_t j = 0; j < subItems; ++j)
      if (!data.Long(item.SubItems.emplace_back())) return Refuse(error, "a sub-item of the list is cut short");
  }
  return true;
}

}  // namespace

bool DecodeListItems(std::string_view data, std::string_view property, TCodePage codePage,
                     std::vector<StoredListItem>& items, std::string& error) {
  items.clear();
  error.clear();
  if (SameText(property, "LazData")) return ReadLazItems(ByteCursor(data), items, error);
  if (SameText(property, "Data")) return ReadVclItems(ByteCursor(data), 0, codePage, items, error);
  if (!SameText(property, "ItemData")) return Refuse(error, "the list's items are of no kind known here");
  ByteCursor cursor(data);
  std::uint8_t version = 0;
  if (!cursor.Byte(version) || version < 1 || version > 6)
    return Refuse(error, "the list's data is of a version not known here");
  return ReadVclItems(cursor, version, codePage, items, error);
}

bool DecodeCheckStates(std::string_view data, std::vector<std::uint8_t>& states, std::string& error) {
  states.clear();
  error.clear();
  ByteCursor cursor(data);
  std::int32_t count = 0;
  std::string_view bytes;
  if (!cursor.Int32(count) || count < 0 || !cursor.Take(static_cast<std::size_t>(count), bytes))
    return Refuse(error, "the check states are cut short");
  states.assign(bytes.begin(), bytes.end());
  return true;
}
