#pragma once
// What the pictures read of a component's properties, all through here: the published value
// where the component's class publishes the property, else what its form file said of it (as the
// filer kept it: StreamedValue).

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/form_value.h"
#include "platform/controls/graphics.h"
#include "render/image_links.h"

class PropertyValues {
 public:
  explicit PropertyValues(const TComponent& component) : FComponent(component) {}

  // The value of a property (dotted for a sub-object's: "Font.Name"), or nullptr.
  const TFormValue* Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  // Whether the component's form file gave the property (published or not).
  bool InFile(std::string_view name) const { return FromFile(name) != nullptr; }
  // The value the form file gave, whatever the component holds now (a control's size before its
  // parent aligned it), or nullptr.
  const TFormValue* FromFile(std::string_view name) const;
  std::int64_t FileInteger(std::string_view name, std::int64_t fallback) const;
  // Strings and identifiers as their text.
  std::string Text(std::string_view name, std::string_view fallback = {}) const;
  std::int64_t Integer(std::string_view name, std::int64_t fallback) const;
  bool Boolean(std::string_view name, bool fallback) const;
  // A colour by number or by the identifier the files use for it.
  TColor Color(std::string_view name, TColor fallback) const;
  // The lines of a string list ("Items.Strings", "Lines.Strings").
  std::vector<std::string> Strings(std::string_view name) const;
  // The elements of a set; nothing when the set is absent.
  std::vector<std::string> Set(std::string_view name) const;
  // A collection's items; empty when there is none.
  const std::vector<TFormCollectionItem>& Collection(std::string_view name) const;

 private:
  const TComponent& FComponent;
  mutable std::deque<TFormValue> FPublished;  // the values asked for, kept while this lives
};

// The caption a component shows: its own, else that of the action it is linked to (an action of
// the same form, or of another form that others finds: "MainForm.actOpen"). Accelerator marks are
// kept.
std::string CaptionOf(const TComponent& component, const OtherFormLookup* others = nullptr);

// A colour identifier of the form files (clBtnFace, clRed ...), as its colour.
bool ColorByName(std::string_view name, TColor& color);
// A property of a collection item, or nullptr.
const TFormValue* ItemValue(const TFormCollectionItem& item, std::string_view name);
