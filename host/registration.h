#pragma once
// Palette registration.

#include <string>
#include <vector>

#include "platform/classes/class_info.h"

void RegisterComponents(const std::string& page, const std::vector<const TClassInfo*>& classes);
void UnregisterComponents(const std::vector<const TClassInfo*>& classes);
