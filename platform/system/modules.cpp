#include "platform/system/modules.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <tuple>

#include "platform/system/bmp.h"
#include "platform/system/gdi.h"
#include "platform/system/platform_context.h"

namespace {
std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

struct Resource {
  std::vector<std::uint8_t> Bytes;
  // A bitmap resource's picture, decoded by the first load and shared by every bitmap loaded
  // from it; nullptr once decoding failed.
  std::shared_ptr<const BitmapImage> Picture;
  bool Decoded = false;
};

struct ModuleTable {
  std::vector<std::unique_ptr<TLibModule>> Modules;  // load order
  std::map<std::tuple<HINSTANCE, ResourceType, std::string>, Resource> Resources;
  std::uint64_t LoadBitmapCalls = 0;

  void Relink() {
    for (std::size_t i = 0; i < Modules.size(); ++i)
      Modules[i]->Next = i + 1 < Modules.size() ? Modules[i + 1].get() : nullptr;
  }
  void DropResources(HINSTANCE instance) {
    std::erase_if(Resources, [&](const auto& entry) { return std::get<0>(entry.first) == instance; });
  }
};
ModuleTable& Table() { return PlatformContext::Current().Get<ModuleTable>(); }

// Instances are never reused, not even by the table of a new platform context.
HINSTANCE NextInstance() {
  static HINSTANCE next = 0x400000;
  HINSTANCE instance = next;
  next += 0x10000;
  return instance;
}
}  // namespace

TLibModule* LibModuleList() {
  auto& modules = Table().Modules;
  return modules.empty() ? nullptr : modules.front().get();
}

HINSTANCE LoadModule(std::string name) {
  ModuleTable& t = Table();
  auto module = std::make_unique<TLibModule>();
  module->Instance = module->CodeInstance = module->DataInstance = module->ResInstance = NextInstance();
  module->Name = std::move(name);
  HINSTANCE instance = module->Instance;
  t.Modules.push_back(std::move(module));
  t.Relink();
  return instance;
}

HINSTANCE AttachResourceModule(HINSTANCE module, std::string) {
  ModuleTable& t = Table();
  for (auto& m : t.Modules) {
    if (m->Instance != module) continue;
    if (m->ResInstance != m->Instance) t.DropResources(m->ResInstance);
    m->ResInstance = NextInstance();
    return m->ResInstance;
  }
  return 0;
}

void UnloadModule(HINSTANCE module) {
  ModuleTable& t = Table();
  auto it = std::find_if(t.Modules.begin(), t.Modules.end(), [&](const auto& m) { return m->Instance == module; });
  if (it == t.Modules.end()) return;
  t.DropResources((*it)->Instance);
  t.DropResources((*it)->ResInstance);
  t.Modules.erase(it);
  t.Relink();
}

void AddResource(HINSTANCE instance, ResourceType type, std::string_view name, std::span<const std::uint8_t> bytes) {
  Table().Resources[{instance, type, Upper(name)}] = Resource{{bytes.begin(), bytes.end()}, nullptr, false};
}

std::optional<std::span<const std::uint8_t>> FindResourceData(HINSTANCE instance, ResourceType type,
                                                              std::string_view name) {
  auto& resources = Table().Resources;
  auto it = resources.find({instance, type, Upper(name)});
  if (it == resources.end()) return std::nullopt;
  return std::span<const std::uint8_t>(it->second.Bytes);
}

HBITMAP LoadBitmapA(HINSTANCE instance, const char* name) {
  ++Table().LoadBitmapCalls;
  if (!name) return 0;
  auto& resources = Table().Resources;
  auto it = resources.find({instance, ResourceType::Bitmap, Upper(name)});
  if (it == resources.end()) return 0;
  Resource& resource = it->second;
  if (!resource.Decoded) {
    resource.Decoded = true;
    BitmapImage image;
    std::string error;
    if (DecodeBmp(resource.Bytes, image, error))
      resource.Picture = std::make_shared<const BitmapImage>(std::move(image));
  }
  return resource.Picture ? CreateSharedBitmap(resource.Picture) : 0;
}

std::uint64_t LoadBitmapCallCount() { return Table().LoadBitmapCalls; }
