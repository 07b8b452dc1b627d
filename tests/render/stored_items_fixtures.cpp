#include "tests/render/stored_items_fixtures.h"

#include "platform/classes/code_pages.h"
#include "tests/render/picture_fixtures.h"

namespace {

std::string Utf16(const std::string& text) {
  std::string units;
  EncodeUtf16LE(text, units);
  return units;
}

void PutNumbers(std::string& out, std::initializer_list<int> numbers) {
  for (int n : numbers) Put32(out, static_cast<std::uint32_t>(n));
}

void WideNode(std::string& out, const FixtureNode& node, int version) {
  const int pointer = version > 0 && version % 2 == 0 ? 8 : 4;
  std::string record;
  PutNumbers(record, {node.ImageIndex, node.ImageIndex, -1, -1});
  if (version >= 3) PutNumbers(record, {-1});  // the expanded image
  record.append(static_cast<std::size_t>(pointer), '\0');
  PutNumbers(record, {static_cast<int>(node.Children.size())});
  if (version >= 3) record += '\1';  // enabled
  const std::string text = Utf16(node.Text);
  record += static_cast<char>(text.size() / 2);
  record += text;
  Put32(out, static_cast<std::uint32_t>(record.size()));
  out += record;
  for (const FixtureNode& child : node.Children) WideNode(out, child, version);
}

void OldNode(std::string& out, const FixtureNode& node) {
  std::string record;
  PutNumbers(record, {node.ImageIndex, node.ImageIndex, -1, -1, 0, static_cast<int>(node.Children.size())});
  record += static_cast<char>(node.Text.size());
  record += node.Text;
  Put32(out, static_cast<std::uint32_t>(record.size()));
  out += record;
  for (const FixtureNode& child : node.Children) OldNode(out, child);
}

void LclNode(std::string& out, const FixtureNode& node, int version, int pointer) {
  PutNumbers(out, {node.ImageIndex, node.ImageIndex, -1, -1});
  if (version == 1) out.append(static_cast<std::size_t>(pointer), '\0');
  PutNumbers(out, {static_cast<int>(node.Children.size()), 18});
  out += node.Expanded ? '\1' : '\0';
  PutNumbers(out, {static_cast<int>(node.Text.size())});
  out += node.Text;
  for (const FixtureNode& child : node.Children) LclNode(out, child, version, pointer);
}

}  // namespace

std::string WideNodeData(const std::vector<FixtureNode>& nodes, int version) {
  std::string out;
  if (version > 0) out += static_cast<char>(version);
  Put32(out, static_cast<std::uint32_t>(nodes.size()));
  for (const FixtureNode& node : nodes) WideNode(out, node, version);
  return out;
}

std::string OldNodeData(const std::vector<FixtureNode>& nodes) {
  std::string out;
  Put32(out, static_cast<std::uint32_t>(nodes.size()));
  for (const FixtureNode& node : nodes) OldNode(out, node);
  return out;
}

std::string LclNodeData(const std::vector<FixtureNode>& nodes, int version, int pointerSize) {
  std::string out;
  PutNumbers(out, {-7});
  Put16(out, version);
  Put32(out, static_cast<std::uint32_t>(nodes.size()));
  for (const FixtureNode& node : nodes) LclNode(out, node, version, pointerSize);
  return out;
}

std::string WideItemData(const std::vector<FixtureItem>& items, int version) {
  const int pointer = version % 2 == 0 ? 8 : 4;
  std::string body;
  for (const FixtureItem& item : items) {
    PutNumbers(body, {item.ImageIndex, item.StateIndex, -1, static_cast<int>(item.SubItems.size())});
    if (version >= 3) PutNumbers(body, {-1});  // the group
    body.append(static_cast<std::size_t>(pointer), '\0');
    for (std::size_t i = 0; i <= item.SubItems.size(); ++i) {
      const std::string text = Utf16(i == 0 ? item.Caption : item.SubItems[i - 1]);
      body += static_cast<char>(text.size() / 2);
      body += text;
      if (i > 0 && version >= 5) body.append(static_cast<std::size_t>(pointer), '\0');
    }
  }
  // The sub-items' images follow, two bytes each.
  for (const FixtureItem& item : items)
    for (std::size_t i = 0; i < item.SubItems.size(); ++i) Put16(body, -1);
  std::string out(1, static_cast<char>(version));
  Put32(out, static_cast<std::uint32_t>(body.size() + 8));
  Put32(out, static_cast<std::uint32_t>(items.size()));
  return out + body;
}

std::string OldItemData(const std::vector<FixtureItem>& items) {
  std::string body;
  for (const FixtureItem& item : items) {
    PutNumbers(body, {item.ImageIndex, item.StateIndex, -1, static_cast<int>(item.SubItems.size()), 0});
    body += static_cast<char>(item.Caption.size()) + item.Caption;
    for (const std::string& sub : item.SubItems) body += static_cast<char>(sub.size()) + sub;
  }
  std::string out;
  Put32(out, static_cast<std::uint32_t>(body.size() + 8));
  Put32(out, static_cast<std::uint32_t>(items.size()));
  return out + body;
}

std::string LazItemData(const std::vector<FixtureItem>& items) {
  std::string body;
  for (const FixtureItem& item : items) {
    PutNumbers(body, {item.ImageIndex, item.StateIndex, -1, static_cast<int>(item.SubItems.size())});
    Put32(body, static_cast<std::uint32_t>(item.Caption.size()));
    body += item.Caption;
    for (const std::string& sub : item.SubItems) {
      Put32(body, static_cast<std::uint32_t>(sub.size()));
      body += sub;
    }
  }
  for (const FixtureItem& item : items)
    for (std::size_t i = 0; i < item.SubItems.size(); ++i) PutNumbers(body, {-1});
  std::string out;
  Put32(out, static_cast<std::uint32_t>(body.size() + 8));
  Put32(out, static_cast<std::uint32_t>(items.size()));
  return out + body;
}

std::string CheckStateData(const std::vector<std::uint8_t>& states) {
  std::string out;
  Put32(out, static_cast<std::uint32_t>(states.size()));
  for (std::uint8_t s : states) out += static_cast<char>(s);
  return out;
}
