#pragma once
// The state of a designed form, of one component and of a collector as JSON, as the session
// command `state` prints it and `expect` compares it; and the lookup of a value in it by path.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "platform/classes/component.h"
#include "platform/system/win_types.h"

class TFormDesignerImpl;
class TTrovebar;

using Json = nlohmann::ordered_json;

// The form (or data module) with its components, icon windows and collectors. designer may be
// nullptr (a running form): no selection, modified 0.
Json FormState(TComponent& root, const TFormDesignerImpl* designer);
// What the root is: "form", "frame" or "data module".
std::string RootKindName(const TComponent& root);
// One component: a collector's full state, else its entry with its published properties.
Json ComponentState(TComponent& component);
Json CollectorState(TTrovebar& bar);
// A published property's value as JSON: numbers, booleans, identifiers and strings as they are,
// sets as lists of names, sub-objects (Font) as objects of their own properties.
Json PublishedProperties(const TObject& object);

// The value at a dotted path: keys, list positions, and in `components` and `collectors` a
// component's name. Nothing when the path leads nowhere.
std::optional<Json> ValueAtPath(const Json& state, std::string_view path);

// A rectangle as the state gives it: [left, top, width, height].
Json BoundsJson(const TRect& r);

// JSON text of one line: every string exactly (invalid UTF-8 is replaced, never thrown on).
std::string JsonLine(const Json& value);
