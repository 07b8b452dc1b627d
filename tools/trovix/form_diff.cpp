#include "tools/trovix/form_diff.h"

#include <algorithm>
#include <map>

#include "platform/classes/component.h"
#include "tools/trovix/form_tree.h"

namespace {

using Json = nlohmann::ordered_json;
const char* const kDefault = "(default)";

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsFloatType(TValueType t) { return t == vaExtended || t == vaDouble || t == vaSingle; }

bool SameProperties(const std::vector<TFormProperty>& a, const std::vector<TFormProperty>& b, bool exact);

bool SameValue(const TFormValue& a, const TFormValue& b, bool exact) {
  if (exact) return a == b;
  if (IsIntegerType(a.Type) && IsIntegerType(b.Type)) return a.Integer == b.Integer;
  if (IsStringType(a.Type) && IsStringType(b.Type)) return a.Text == b.Text;
  if (IsFloatType(a.Type) && IsFloatType(b.Type)) return a.Float == b.Float;
  if (a.Type != b.Type) return false;
  switch (a.Type) {
    case vaIdent: return SameText(a.Text, b.Text);
    case vaSet: {
      std::vector<std::string> x, y;
      for (const std::string& e : a.SetElements) x.push_back(Lower(e));
      for (const std::string& e : b.SetElements) y.push_back(Lower(e));
      std::sort(x.begin(), x.end());
      std::sort(y.begin(), y.end());
      return x == y;
    }
    case vaList:
      return a.Items.size() == b.Items.size() &&
             std::equal(a.Items.begin(), a.Items.end(), b.Items.begin(),
                        [](const TFormValue& x, const TFormValue& y) { return SameValue(x, y, false); });
    case vaCollection:
      return a.Collection.size() == b.Collection.size() &&
             std::equal(a.Collection.begin(), a.Collection.end(), b.Collection.begin(),
                        [](const TFormCollectionItem& x, const TFormCollectionItem& y) {
                          return x.Order == y.Order && SameProperties(x.Properties, y.Properties, false);
                        });
    default: return a == b;
  }
}

const TFormProperty* FindProperty(const std::vector<TFormProperty>& properties, const std::string& name) {
  for (const TFormProperty& p : properties)
    if (SameText(p.Name, name)) return &p;
  return nullptr;
}

bool SameProperties(const std::vector<TFormProperty>& a, const std::vector<TFormProperty>& b, bool exact) {
  if (a.size() != b.size()) return false;
  for (const TFormProperty& p : a) {
    const TFormProperty* q = FindProperty(b, p.Name);
    if (!q || !SameValue(p.Value, q->Value, exact)) return false;
  }
  return true;
}

std::string ItemText(const TFormCollectionItem& item) {
  std::string text = "item";
  if (item.Order) text += " [" + std::to_string(*item.Order) + "]";
  for (const TFormProperty& p : item.Properties) text += " " + p.Name + " = " + FormValueText(p.Value) + ";";
  return text;
}

std::string RecordText(const std::vector<TFormValue>& items, std::size_t record) {
  if (record * 3 + 2 >= items.size()) return "(none)";
  return FormValueText(items[record * 3]) + " " + FormValueText(items[record * 3 + 1]) + " " +
         FormValueText(items[record * 3 + 2]);
}

class Differ {
 public:
  Differ(const FormDiffOptions& options, std::vector<FormDifference>& out) : FExact(options.Exact), FOut(out) {}

  void Changed(const std::string& path, const std::string& property, std::string old, std::string now) {
    FormDifference d;
    d.What = FormDifference::Kind::Changed;
    d.Path = path;
    d.Property = property;
    d.Old = std::move(old);
    d.New = std::move(now);
    FOut.push_back(std::move(d));
  }

  void Properties(const std::string& path, const std::string& prefix, const std::vector<TFormProperty>& a,
                  const std::vector<TFormProperty>& b, bool collector) {
    for (const TFormProperty& p : a) {
      const TFormProperty* q = FindProperty(b, p.Name);
      if (!q) Changed(path, prefix + p.Name, FormValueText(p.Value), kDefault);
      else Value(path, prefix + p.Name, p.Value, q->Value, collector && SameText(p.Name, "NVCs"));
    }
    for (const TFormProperty& q : b)
      if (!FindProperty(a, q.Name)) Changed(path, prefix + q.Name, kDefault, FormValueText(q.Value));
  }

 private:
  void Value(const std::string& path, const std::string& property, const TFormValue& a, const TFormValue& b,
             bool records) {
    if (SameValue(a, b, FExact)) return;
    auto text = [&](const TFormValue& v) {
      return FExact ? FormValueText(v) + " (" + std::string(ValueTypeName(v.Type)) + ")" : FormValueText(v);
    };
    if (a.Type == vaCollection && b.Type == vaCollection) {
      // Item by item, each item's properties by name.
      for (std::size_t i = 0; i < std::max(a.Collection.size(), b.Collection.size()); ++i) {
        const std::string at = property + "[" + std::to_string(i) + "]";
        if (i >= a.Collection.size()) Changed(path, at, "(none)", ItemText(b.Collection[i]));
        else if (i >= b.Collection.size()) Changed(path, at, ItemText(a.Collection[i]), "(none)");
        else Properties(path, at + ".", a.Collection[i].Properties, b.Collection[i].Properties, false);
      }
      return;
    }
    if (records && a.Type == vaList && b.Type == vaList && a.Items.size() % 3 == 0 && b.Items.size() % 3 == 0) {
      // A collector's stored list, record by record (name, title, class).
      for (std::size_t i = 0; i < std::max(a.Items.size(), b.Items.size()) / 3; ++i) {
        std::string old = RecordText(a.Items, i), now = RecordText(b.Items, i);
        bool same = i * 3 + 2 < a.Items.size() && i * 3 + 2 < b.Items.size();
        for (std::size_t k = 0; same && k < 3; ++k) same = SameValue(a.Items[i * 3 + k], b.Items[i * 3 + k], FExact);
        if (!same) Changed(path, property + "[" + std::to_string(i) + "]", old, now);
      }
      return;
    }
    Changed(path, property, text(a), text(b));
  }

  bool FExact;
  std::vector<FormDifference>& FOut;
};

// An object of one of the trees, flattened in the order of the file.
struct Node {
  const TFormObject* Object = nullptr;
  int Parent = -1;
  std::string Path, Key;
  int Match = -1;  // the node of the other tree
};

// Named objects are keyed by name anywhere in the tree; unnamed ones by their parent and their
// place among its unnamed children of their class.
void Flatten(const TFormObject& object, int parent, const std::string& path, const std::string& key,
             std::vector<Node>& nodes) {
  const int self = static_cast<int>(nodes.size());
  nodes.push_back(Node{&object, parent, path, key});
  std::map<std::string, int> unnamed;  // class -> how many so far
  for (const TFormObject& child : object.Children) {
    if (child.Name.empty()) {
      const std::string n = std::to_string(++unnamed[Lower(child.ClassName)]);
      Flatten(child, self, path + "." + child.ClassName + "#" + n, key + "/" + Lower(child.ClassName) + "#" + n, nodes);
    } else {
      Flatten(child, self, path + "." + child.Name, "=" + Lower(child.Name), nodes);
    }
  }
}

// The positions of seq that are not part of its longest increasing run (kept in order): those moved.
std::vector<bool> OutOfOrder(const std::vector<int>& seq) {
  std::vector<int> tails, tailIndex, previous(seq.size(), -1);
  for (std::size_t i = 0; i < seq.size(); ++i) {
    auto it = std::lower_bound(tails.begin(), tails.end(), seq[i]);
    std::size_t at = static_cast<std::size_t>(it - tails.begin());
    if (it == tails.end()) tails.push_back(seq[i]), tailIndex.push_back(static_cast<int>(i));
    else *it = seq[i], tailIndex[at] = static_cast<int>(i);
    previous[i] = at ? tailIndex[at - 1] : -1;
  }
  std::vector<bool> moved(seq.size(), true);
  for (int i = tailIndex.empty() ? -1 : tailIndex.back(); i >= 0; i = previous[static_cast<std::size_t>(i)])
    moved[static_cast<std::size_t>(i)] = false;
  return moved;
}

}  // namespace

std::vector<FormDifference> DiffForms(const TFormObject& a, const TFormObject& b, const FormDiffOptions& options) {
  std::vector<Node> x, y;
  Flatten(a, -1, a.Name.empty() ? a.ClassName : a.Name, "root", x);
  Flatten(b, -1, b.Name.empty() ? b.ClassName : b.Name, "root", y);
  // A name used twice (in two frames, say) matches in the order of the files.
  std::map<std::string, std::vector<int>> byKey;
  for (std::size_t j = y.size(); j-- > 0;) byKey[y[j].Key].push_back(static_cast<int>(j));
  for (std::size_t i = 0; i < x.size(); ++i)
    if (auto it = byKey.find(x[i].Key); it != byKey.end() && !it->second.empty()) {
      x[i].Match = it->second.back();
      y[static_cast<std::size_t>(x[i].Match)].Match = static_cast<int>(i);
      it->second.pop_back();
    }

  // Moved: another parent, or out of order among the siblings that stayed with the same parent.
  std::vector<bool> moved(x.size(), false);
  std::map<int, std::vector<int>> stayed;  // x parent -> x children under the matching parent in y
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i].Match < 0) continue;
    const Node& other = y[static_cast<std::size_t>(x[i].Match)];
    if (x[static_cast<std::size_t>(x[i].Parent)].Match != other.Parent) moved[i] = true;
    else stayed[x[i].Parent].push_back(static_cast<int>(i));
  }
  for (const auto& [parent, children] : stayed) {
    std::vector<int> order;
    for (int i : children) order.push_back(x[static_cast<std::size_t>(i)].Match);
    std::vector<bool> out = OutOfOrder(order);
    for (std::size_t k = 0; k < children.size(); ++k)
      if (out[k]) moved[static_cast<std::size_t>(children[k])] = true;
  }

  std::vector<FormDifference> result;
  Differ differ(options, result);
  std::vector<bool> told(y.size(), false);
  auto added = [&](std::size_t from) {
    for (std::size_t j = from; j < y.size() && y[j].Match < 0 && !told[j]; ++j) {
      told[j] = true;
      // Inside an added object, its children come with it.
      if (y[j].Parent >= 0 && y[static_cast<std::size_t>(y[j].Parent)].Match < 0) continue;
      FormDifference d;
      d.What = FormDifference::Kind::Added;
      d.Path = y[j].Path;
      d.Class = y[j].Object->ClassName;
      result.push_back(std::move(d));
    }
  };
  for (std::size_t i = 0; i < x.size(); ++i) {
    const Node& n = x[i];
    if (n.Match < 0) {
      if (n.Parent >= 0 && x[static_cast<std::size_t>(n.Parent)].Match < 0) continue;
      FormDifference d;
      d.What = FormDifference::Kind::Removed;
      d.Path = n.Path;
      result.push_back(std::move(d));
      continue;
    }
    const Node& m = y[static_cast<std::size_t>(n.Match)];
    if (moved[i]) {
      FormDifference d;
      d.What = FormDifference::Kind::Moved;
      d.Path = n.Path;
      d.From = x[static_cast<std::size_t>(n.Parent)].Path;
      d.To = y[static_cast<std::size_t>(m.Parent)].Path;
      result.push_back(std::move(d));
    }
    if (!SameText(n.Object->ClassName, m.Object->ClassName))
      differ.Changed(n.Path, "", n.Object->ClassName, m.Object->ClassName);
    if (i == 0 && n.Object->Name != m.Object->Name)
      differ.Changed(n.Path, "Name", n.Object->Name.empty() ? kDefault : n.Object->Name, m.Object->Name);
    differ.Properties(n.Path, "", n.Object->Properties, m.Object->Properties, HasCollectorRecords(*n.Object));
    added(static_cast<std::size_t>(n.Match) + 1);
  }
  added(0);
  // What is left comes after everything (its place in b is before any object a shares).
  for (std::size_t j = 0; j < y.size(); ++j)
    if (y[j].Match < 0 && !told[j]) added(j);
  return result;
}

std::string DifferenceLine(const FormDifference& d) {
  switch (d.What) {
    case FormDifference::Kind::Added: return "+ " + d.Path + ": " + d.Class;
    case FormDifference::Kind::Removed: return "- " + d.Path;
    case FormDifference::Kind::Moved: return "> " + d.Path + ": from " + d.From + " to " + d.To;
    case FormDifference::Kind::Changed: break;
  }
  return "~ " + d.Path + (d.Property.empty() ? "" : "." + d.Property) + ": " + d.Old + " -> " + d.New;
}

Json DifferenceJson(const FormDifference& d) {
  Json j = Json::object();
  switch (d.What) {
    case FormDifference::Kind::Added:
      j["change"] = "added";
      j["path"] = d.Path;
      j["class"] = d.Class;
      break;
    case FormDifference::Kind::Removed:
      j["change"] = "removed";
      j["path"] = d.Path;
      break;
    case FormDifference::Kind::Moved:
      j["change"] = "moved";
      j["path"] = d.Path;
      j["from"] = d.From;
      j["to"] = d.To;
      break;
    case FormDifference::Kind::Changed:
      j["change"] = "changed";
      j["path"] = d.Path;
      j["property"] = d.Property;
      j["old"] = d.Old;
      j["new"] = d.New;
      break;
  }
  return j;
}
