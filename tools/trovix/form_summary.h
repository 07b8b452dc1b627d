#pragma once
// What `trovix open` tells of a form it opened and was not asked to render or save: its root, how
// many controls, non-visual components and collectors it holds, each collector's records, and
// the warnings of the open.

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/trovix/form_files.h"
#include "tools/trovix/form_state.h"

// Writes the summary as text, or as one line of JSON.
void WriteFormSummary(std::ostream& out, TComponent& root, const std::vector<UnknownClass>& stoodIn, bool json);
// The warning of an open that stood in for classes: "stand-ins for TGizmo (Gizmo1), ...".
std::string StandInsWarning(const std::vector<UnknownClass>& stoodIn);
