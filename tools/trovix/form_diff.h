#pragma once
// A structural diff of two form files, read as their trees of objects: components matched by name
// (unnamed ones by their place among unnamed siblings of their class), and their properties
// compared by meaning.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/classes/form_value.h"

struct FormDifference {
  enum class Kind { Added, Removed, Moved, Changed };
  Kind What = Kind::Changed;
  std::string Path;      // from the root: Form1.Panel1.Button1
  std::string Class;     // Added: the class of the new component
  std::string From, To;  // Moved: the parents' paths
  std::string Property;  // Changed: the property (Font.Style, Columns[2].Width, NVCs[1]), empty for the class
  std::string Old, New;  // Changed: the values as the text form writes them; "(default)" when not written
};

struct FormDiffOptions {
  // Values of other types are different even when they mean the same (int8 and int32, an 8-bit
  // and a wide string).
  bool Exact = false;
};

// The differences from a to b, in the order of a's objects (each addition after the object that
// comes before it in b).
std::vector<FormDifference> DiffForms(const TFormObject& a, const TFormObject& b, const FormDiffOptions& options = {});

// One line a difference: "+ PATH: CLASS", "- PATH", "> PATH: from PARENT to PARENT",
// "~ PATH.PROPERTY: OLD -> NEW".
std::string DifferenceLine(const FormDifference& difference);
nlohmann::ordered_json DifferenceJson(const FormDifference& difference);
