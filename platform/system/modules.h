#pragma once
// Loaded modules and their resources. Every module that is loaded is linked into the runtime's
// module list in load order; its resources are found by type and name (names compare without
// regard to letter case).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/win_types.h"

struct TLibModule {
  TLibModule* Next = nullptr;
  HINSTANCE Instance = 0;
  HINSTANCE CodeInstance = 0;
  HINSTANCE DataInstance = 0;
  HINSTANCE ResInstance = 0;  // the handle resources are loaded from: a language module, else Instance
  std::string Name;
};

// The head of the runtime's list of loaded modules, or nullptr.
TLibModule* LibModuleList();

enum class ResourceType { Bitmap, RCData };

// Loads a module: it is appended to the module list and gets a new instance handle.
HINSTANCE LoadModule(std::string name);
// Gives a module a separate resource module (its ResInstance); returns the resource handle.
HINSTANCE AttachResourceModule(HINSTANCE module, std::string name);
// Unloads a module (and its resource module): it leaves the list, its resources go.
void UnloadModule(HINSTANCE module);
// Adds a resource to a module or resource module; the bytes are copied.
void AddResource(HINSTANCE instance, ResourceType type, std::string_view name, std::span<const std::uint8_t> bytes);
// The bytes of a resource, or nothing.
std::optional<std::span<const std::uint8_t>> FindResourceData(HINSTANCE instance, ResourceType type,
                                                              std::string_view name);
// A new bitmap made from a bitmap resource of that name, or 0.
HBITMAP LoadBitmapA(HINSTANCE instance, const char* name);
// The number of calls of LoadBitmapA so far, for tests that check a lookup is not repeated.
std::uint64_t LoadBitmapCallCount();
