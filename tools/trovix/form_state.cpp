#include "tools/trovix/form_state.h"

#include "platform/designer/catalogue.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <unordered_map>

#include "platform/classes/component_filer.h"
#include "platform/classes/identifiers.h"
#include "platform/controls/forms.h"
#include "platform/designer/catalogue.h"
#include "platform/designer/form_designer_impl.h"
#include "platform/designer/icon_windows.h"
#include "tools/trovix/tool_modules.h"
#include "trovix/trovebar.h"

namespace {

const char* LayoutName(TButtonLayout layout) {
  switch (layout) {
    case blGlyphLeft: return "blGlyphLeft";
    case blGlyphRight: return "blGlyphRight";
    case blGlyphTop: return "blGlyphTop";
    case blGlyphBottom: return "blGlyphBottom";
  }
  return "blGlyphLeft";
}

// An integer by the identifier its type has for it (a colour's, a charset's); others stay numbers.
Json IdentJson(const TIdentMap& map, std::int64_t value) {
  if (auto ident = IntToIdent(map, value)) return std::string(*ident);
  return value;
}

Json FontJson(const TFont& font) {
  Json j = Json::object();
  j["Name"] = font.Name();
  j["Size"] = font.Size();
  Json style = Json::array();
  static constexpr std::pair<TFontStyle, const char*> styles[] = {
      {fsBold, "fsBold"}, {fsItalic, "fsItalic"}, {fsUnderline, "fsUnderline"}, {fsStrikeOut, "fsStrikeOut"}};
  for (auto [s, name] : styles)
    if (font.Style().Contains(s)) style.push_back(name);
  j["Style"] = style;
  j["Color"] = IdentJson(ColorIdents(), font.Color());
  j["Height"] = font.Height();
  j["Charset"] = IdentJson(CharsetIdents(), font.Charset());
  return j;
}

Json PropertyJson(const TPropertyInfo& p, const TObject& object) {
  switch (p.Kind) {
    case TPropKind::Integer: {
      std::int64_t v = p.GetOrd(object);
      return p.Idents ? IdentJson(*p.Idents, v) : Json(v);
    }
    case TPropKind::Boolean: return p.GetOrd(object) != 0;
    case TPropKind::Enumeration: {
      auto ord = static_cast<std::size_t>(p.GetOrd(object));
      if (ord < p.Names.size()) return p.Names[ord];
      return static_cast<std::int64_t>(ord);
    }
    case TPropKind::Set: {
      Json list = Json::array();
      auto bits = static_cast<std::uint64_t>(p.GetOrd(object));
      for (std::size_t i = 0; i < p.Names.size() && i < 64; ++i)
        if (bits & (std::uint64_t{1} << i)) list.push_back(p.Names[i]);
      return list;
    }
    case TPropKind::String: return p.GetString(object);
    case TPropKind::Float: return p.GetFloat(object);
    case TPropKind::Class: {
      const TPersistent* sub = p.ReadObject ? p.ReadObject(object) : nullptr;
      if (!sub) return nullptr;
      if (auto* font = dynamic_cast<const TFont*>(sub)) return FontJson(*font);
      return PublishedProperties(*sub);
    }
  }
  return nullptr;
}

Json ComponentEntry(TComponent& component) {
  Json j = Json::object();
  j["name"] = component.Name();
  j["class"] = component.ClassName();
  if (auto* control = dynamic_cast<TControl*>(&component)) {
    j["bounds"] = BoundsJson(control->BoundsRect());
  } else {
    TPoint at = DesignPosition(component.DesignInfo());
    j["designInfo"] = Json::array({at.X, at.Y});
  }
  // What comes from an ancestor form, and the frames placed inline.
  if (component.InState(csAncestor)) j["inherited"] = true;
  if (component.InState(csInline)) j["inline"] = true;
  return j;
}

Json ButtonJson(TSpeedButton* button) {
  if (!button) return nullptr;
  Json j = Json::object();
  j["bounds"] = BoundsJson(button->BoundsRect());
  j["Caption"] = button->Caption();
  j["Down"] = button->Down();
  j["Glyph"] = !button->Glyph()->Empty();
  j["Layout"] = LayoutName(button->Layout());
  j["Margin"] = button->Margin();
  j["Spacing"] = button->Spacing();
  return j;
}

}  // namespace

Json PublishedProperties(const TObject& object) {
  Json j = Json::object();
  for (const TPropertyInfo* p : object.ClassType().AllProperties()) j[p->Name] = PropertyJson(*p, object);
  return j;
}

Json CollectorState(TTrovebar& bar) {
  Json j = Json::object();
  j["name"] = bar.Name();
  j["bounds"] = BoundsJson(bar.BoundsRect());
  j["zorder"] = bar.Parent() ? bar.Parent()->ZOrderOf(&bar) : -1;
  j["visible"] = bar.Visible();
  const Json published = PublishedProperties(bar);
  for (const auto& [key, value] : published.items()) j[key] = value;
  j["FHidden"] = bar.Hidden();
  Json foreign = Json::array();
  for (int i = 0; i < bar.ForeignNames().Count(); ++i) foreign.push_back(bar.ForeignNames()[i]);
  j["FForeignNames"] = foreign;
  Json tabs = Json::array();
  for (int i = 0; i < bar.TabSet().Tabs().Count(); ++i) tabs.push_back(bar.TabSet().Tabs()[i]);
  j["Tabs"] = tabs;
  j["TabIndex"] = bar.TabSet().TabIndex();
  Json records = Json::array();
  for (const std::unique_ptr<TNVC>& record : bar.NVCs()) {
    if (!record) {
      records.push_back(nullptr);
      continue;
    }
    Json r = Json::object();
    r["Name"] = record->Name;
    r["Title"] = record->Title;
    r["ClassName"] = record->ClassName.Text();
    r["Component"] = record->Component ? Json(record->Component->Name()) : Json(nullptr);
    r["Button"] = ButtonJson(record->Button.get());
    records.push_back(r);
  }
  j["NVCs"] = records;
  return j;
}

Json ComponentState(TComponent& component) {
  if (auto* bar = dynamic_cast<TTrovebar*>(&component)) return CollectorState(*bar);
  Json j = ComponentEntry(component);
  j["properties"] = PublishedProperties(component);
  return j;
}

std::string RootKindName(const TComponent& root) {
  if (root.Is<TCustomFrame>()) return "frame";
  return dynamic_cast<const TControl*>(&root) ? "form" : "data module";
}

Json FormState(TComponent& root, const TFormDesignerImpl* designer) {
  Json j = Json::object();
  j["class"] = root.ClassName();
  j["name"] = root.Name();
  j["kind"] = RootKindName(root);
  j["designing"] = root.InState(csDesigning);
  // The forms it was read on top of, the nearest first.
  Json ancestors = Json::array();
  for (const TClassInfo* c = root.ClassParent(); c && !CatalogueClass(c->Name); c = c->Parent)
    ancestors.push_back(c->Name);
  if (!ancestors.empty()) j["ancestors"] = ancestors;
  auto* form = dynamic_cast<TControl*>(&root);
  j["width"] = form ? form->Width() : 0;
  j["height"] = form ? form->Height() : 0;
  j["clientWidth"] = form ? form->ClientWidth() : 0;
  j["clientHeight"] = form ? form->ClientHeight() : 0;
  j["modified"] = designer ? designer->ModifiedCount() : 0;
  Json selection = Json::array();
  if (designer)
    for (TComponent* c : designer->Selection()) selection.push_back(c->Name());
  j["selection"] = selection;
  Json components = Json::array();
  Json collectors = Json::array();
  for (int i = 0; i < root.ComponentCount(); ++i) {
    TComponent* c = root.Components(i);
    components.push_back(ComponentEntry(*c));
    if (auto* bar = dynamic_cast<TTrovebar*>(c)) collectors.push_back(CollectorState(*bar));
  }
  j["components"] = components;
  Json icons = Json::array();
  if (designer && designer->Window() != 0) {
    WindowSystem& ws = WindowSystem::Current();
    // The designer's icons (not their captions), in the order of the form's children.
    std::unordered_map<HWND, const TComponent*> owners;
    for (const TComponent* c : designer->Icons().Components()) owners.emplace(designer->Icons().IconOf(c), c);
    for (HWND w : ws.ChildrenOf(designer->Window())) {
      auto owner = owners.find(w);
      if (owner == owners.end()) continue;
      TRect bounds = ws.BoundsOf(w);
      Json icon = Json::object();
      icon["component"] = owner->second->Name();
      icon["left"] = bounds.Left;
      icon["top"] = bounds.Top;
      icons.push_back(icon);
    }
  }
  j["icons"] = icons;
  j["collectors"] = collectors;
  if (auto* win = dynamic_cast<TWinControl*>(&root)) j["picture"] = Drawing().PictureLayout(*win);
  return j;
}

std::optional<Json> ValueAtPath(const Json& state, std::string_view path) {
  const Json* at = &state;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = path.find('.', start);
    std::string_view key = path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (key.empty()) return std::nullopt;
    if (at->is_object()) {
      auto it = at->find(std::string(key));
      if (it == at->end()) return std::nullopt;
      at = &*it;
    } else if (at->is_array()) {
      std::size_t index = 0;
      auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
      if (ec == std::errc() && end == key.data() + key.size()) {
        if (index >= at->size()) return std::nullopt;
        at = &(*at)[index];
      } else {
        // A component by its name: exactly first, then ignoring letter case as the form looks up.
        const Json* found = nullptr;
        for (int pass = 0; pass < 2 && !found; ++pass)
          for (const Json& item : *at) {
            if (!item.is_object()) continue;
            auto name = item.find("name");
            if (name == item.end()) name = item.find("Name");
            if (name == item.end() || !name->is_string()) continue;
            const std::string& n = name->get_ref<const std::string&>();
            if (pass == 0 ? n == key : SameText(n, key)) {
              found = &item;
              break;
            }
          }
        if (!found) return std::nullopt;
        at = found;
      }
    } else {
      return std::nullopt;
    }
    if (dot == std::string_view::npos) return *at;
    start = dot + 1;
  }
}

Json BoundsJson(const TRect& r) { return Json::array({r.Left, r.Top, r.Width(), r.Height()}); }

std::string JsonLine(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }
