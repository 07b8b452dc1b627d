#pragma once
// How the designer names a new component: the class name without its leading T, then the lowest
// number from 1 up that no component of the root (nor the root itself) has yet, ignoring letter
// case: Table1, Table2, Trovebar1.

#include <string>
#include <string_view>

#include "platform/classes/component.h"

std::string DesignerBaseName(std::string_view className);
std::string NextComponentName(const TComponent& root, std::string_view className);
