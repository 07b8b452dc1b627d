#include "tools/trovix/form_tree.h"

#include <charconv>
#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

std::string Quoted(const std::string& text) {
  std::string quoted;
  bool open = false;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32) {
      if (open) quoted += '\'', open = false;
      quoted += '#' + std::to_string(byte);
      continue;
    }
    if (!open) quoted += '\'', open = true;
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  if (open || quoted.empty()) quoted += open ? "'" : "''";
  return quoted;
}

std::string Number(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

const TFormValue* Integer(const TFormObject& object, const char* name) {
  const TFormValue* value = object.Find(name);
  return value && IsIntegerType(value->Type) ? value : nullptr;
}

// " (8,8 200x100)", " (40,50)" or nothing, from the properties the file has.
std::string Place(const TFormObject& object) {
  const TFormValue* left = Integer(object, "Left");
  const TFormValue* top = Integer(object, "Top");
  const TFormValue* width = Integer(object, "Width");
  const TFormValue* height = Integer(object, "Height");
  if (!width || !height) width = Integer(object, "ClientWidth"), height = Integer(object, "ClientHeight");
  std::string place;
  if (left && top) place = std::to_string(left->Integer) + "," + std::to_string(top->Integer);
  if (width && height)
    place += (place.empty() ? "" : " ") + std::to_string(width->Integer) + "x" + std::to_string(height->Integer);
  return place.empty() ? place : " (" + place + ")";
}

std::string Label(const TFormObject& object) {
  return (object.Name.empty() ? std::string("<unnamed>") : object.Name) + ": " + object.ClassName;
}

void TreeLines(const TFormObject& object, int depth, std::string& text) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  text += indent + Label(object) + Place(object);
  std::vector<CollectorRecord> records = CollectorRecords(object);
  if (HasCollectorRecords(object))
    text += ", " + std::to_string(records.size()) + (records.size() == 1 ? " record" : " records");
  text += '\n';
  for (const CollectorRecord& r : records)
    text += indent + "  = " + r.Name + ": " + r.ClassName + " " + Quoted(r.Title) + '\n';
  for (const TFormObject& child : object.Children) TreeLines(child, depth + 1, text);
}

}  // namespace

bool HasCollectorRecords(const TFormObject& object) {
  const TFormValue* list = object.Find("NVCs");
  if (!list || list->Type != vaList || list->Items.size() % 3 != 0) return false;
  for (const TFormValue& item : list->Items)
    if (!IsStringType(item.Type)) return false;
  return true;
}

std::vector<CollectorRecord> CollectorRecords(const TFormObject& object) {
  std::vector<CollectorRecord> records;
  if (!HasCollectorRecords(object)) return records;
  const std::vector<TFormValue>& items = object.Find("NVCs")->Items;
  for (std::size_t i = 0; i + 2 < items.size(); i += 3)
    records.push_back({items[i].Text, items[i + 1].Text, items[i + 2].Text});
  return records;
}

std::string FormValueText(const TFormValue& v) {
  switch (v.Type) {
    case vaNull: return "Null";
    case vaList: {
      std::string text = "(";
      for (std::size_t i = 0; i < v.Items.size(); ++i) text += (i ? " " : "") + FormValueText(v.Items[i]);
      return text + ")";
    }
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: return std::to_string(v.Integer);
    case vaExtended:
    case vaDouble: return Number(v.Float);
    case vaSingle: return Number(v.Float) + "s";
    case vaDate: return Number(v.Float) + "d";
    case vaCurrency: return Number(static_cast<double>(v.Integer) / 10000) + "c";
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String: return Quoted(v.Text);
    case vaIdent: return v.Text;
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    case vaBinary: {
      static constexpr char digits[] = "0123456789ABCDEF";
      std::string text = "{";
      for (std::size_t i = 0; i < v.Text.size() && i < 16; ++i) {
        auto byte = static_cast<unsigned char>(v.Text[i]);
        text += digits[byte >> 4];
        text += digits[byte & 15];
      }
      if (v.Text.size() > 16) text += "... " + std::to_string(v.Text.size()) + " bytes";
      return text + "}";
    }
    case vaSet: {
      std::string text = "[";
      for (std::size_t i = 0; i < v.SetElements.size(); ++i) text += (i ? ", " : "") + v.SetElements[i];
      return text + "]";
    }
    case vaCollection:
      return "<" + std::to_string(v.Collection.size()) + (v.Collection.size() == 1 ? " item>" : " items>");
  }
  return "?";
}

std::string FormTreeText(const TFormObject& root) {
  std::string text;
  TreeLines(root, 0, text);
  return text;
}

Json FormTreeJson(const TFormObject& object) {
  Json j = Json::object();
  j["name"] = object.Name;
  j["class"] = object.ClassName;
  for (const char* name : {"Left", "Top", "Width", "Height", "ClientWidth", "ClientHeight"})
    if (const TFormValue* value = Integer(object, name)) j[name] = value->Integer;
  if (HasCollectorRecords(object)) {
    Json records = Json::array();
    for (const CollectorRecord& r : CollectorRecords(object))
      records.push_back(Json{{"name", r.Name}, {"title", r.Title}, {"class", r.ClassName}});
    j["records"] = records;
  }
  Json children = Json::array();
  for (const TFormObject& child : object.Children) children.push_back(FormTreeJson(child));
  j["children"] = children;
  return j;
}
