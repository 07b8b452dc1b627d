#include "render/property_values.h"

#include "platform/classes/component_filer.h"
#include "platform/classes/identifiers.h"
#include "platform/controls/controls.h"

const TFormValue* PropertyValues::Find(std::string_view name) const {
  TObject* target = nullptr;
  const TPropertyInfo* info = nullptr;
  // The lookup only reads; it takes a mutable object because it also serves the filer's writes.
  if (ResolvePropertyPath(const_cast<TComponent&>(FComponent), name, target, info)) {
    // A published sub-object (Font) is no value of its own: its properties are asked for.
    if (info->Kind == TPropKind::Class) return nullptr;
    return &FPublished.emplace_back(PropertyValue(*info, *target));
  }
  return FromFile(name);
}

const TFormValue* PropertyValues::FromFile(std::string_view name) const {
  std::optional<TFormValue> v = StreamedValue(FComponent, name);
  return v ? &FPublished.emplace_back(std::move(*v)) : nullptr;
}

std::int64_t PropertyValues::FileInteger(std::string_view name, std::int64_t fallback) const {
  const TFormValue* v = FromFile(name);
  return v && IsIntegerType(v->Type) ? v->Integer : fallback;
}

std::string PropertyValues::Text(std::string_view name, std::string_view fallback) const {
  const TFormValue* v = Find(name);
  if (v && (IsStringType(v->Type) || v->Type == vaIdent)) return v->Text;
  return std::string(fallback);
}

std::int64_t PropertyValues::Integer(std::string_view name, std::int64_t fallback) const {
  const TFormValue* v = Find(name);
  return v && IsIntegerType(v->Type) ? v->Integer : fallback;
}

bool PropertyValues::Boolean(std::string_view name, bool fallback) const {
  const TFormValue* v = Find(name);
  if (!v) return fallback;
  if (v->Type == vaTrue) return true;
  if (v->Type == vaFalse) return false;
  return fallback;
}

TColor PropertyValues::Color(std::string_view name, TColor fallback) const {
  const TFormValue* v = Find(name);
  if (!v) return fallback;
  TColor color = fallback;
  if (v->Type == vaIdent && ColorByName(v->Text, color)) return color;
  if (IsIntegerType(v->Type)) return static_cast<TColor>(v->Integer);
  return fallback;
}

std::vector<std::string> PropertyValues::Strings(std::string_view name) const {
  std::vector<std::string> lines;
  if (const TFormValue* v = Find(name); v && v->Type == vaList)
    for (const TFormValue& item : v->Items) lines.push_back(IsStringType(item.Type) ? item.Text : std::string());
  return lines;
}

std::vector<std::string> PropertyValues::Set(std::string_view name) const {
  const TFormValue* v = Find(name);
  return v && v->Type == vaSet ? v->SetElements : std::vector<std::string>{};
}

const std::vector<TFormCollectionItem>& PropertyValues::Collection(std::string_view name) const {
  static const std::vector<TFormCollectionItem> none;
  const TFormValue* v = Find(name);
  return v && v->Type == vaCollection ? v->Collection : none;
}

std::string CaptionOf(const TComponent& component, const OtherFormLookup* others) {
  const PropertyValues values(component);
  // An empty caption (the published default of a button linked to an action) is the action's.
  if (const TFormValue* caption = values.Find("Caption");
      caption && IsStringType(caption->Type) && !caption->Text.empty())
    return caption->Text;
  if (auto* control = dynamic_cast<const TControl*>(&component); control && !control->Caption().empty())
    return control->Caption();
  const TComponent* linked = ReferencedComponent(component, values.Text("Action"), others);
  return linked && linked != &component ? PropertyValues(*linked).Text("Caption") : std::string();
}

const TFormValue* ItemValue(const TFormCollectionItem& item, std::string_view name) {
  for (const TFormProperty& p : item.Properties)
    if (SameText(p.Name, name)) return &p.Value;
  return nullptr;
}

bool ColorByName(std::string_view name, TColor& color) {
  if (auto named = IdentToInt(ColorIdents(), name)) {
    color = static_cast<TColor>(*named);
    return true;
  }
  // The form's own colour of the Lazarus-style libraries is drawn as a button face.
  if (!SameText(name, "clForm")) return false;
  color = clBtnFace;
  return true;
}
