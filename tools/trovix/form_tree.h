#pragma once
// Form files read as their tree of objects, for the tools that show them without opening them:
// the component tree with positions and collectors' records, and values written as the text form
// writes them.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/classes/form_value.h"

// A record of a collector's stored list: three strings in the file.
struct CollectorRecord {
  std::string Name, Title, ClassName;
};
// The records of an object's stored collector list (its "NVCs" property), if it has one.
std::vector<CollectorRecord> CollectorRecords(const TFormObject& object);
bool HasCollectorRecords(const TFormObject& object);

// A value as the text form spells it, shortened where it would run long (binary data, collections).
std::string FormValueText(const TFormValue& value);

// The tree, one object a line, indented by parent: name, class, position and size where the file
// has them, and a collector's records below it.
std::string FormTreeText(const TFormObject& root);
nlohmann::ordered_json FormTreeJson(const TFormObject& root);
