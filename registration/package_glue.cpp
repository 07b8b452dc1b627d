#include "registration/package_glue.h"

#include <cstdint>
#include <vector>

#include "package/package_info.h"
#include "package/package_resources.h"
#include "platform/system/modules.h"
#include "platform/system/platform_context.h"
#include "registration/registration.h"
#include "trovix/trovebar.h"

namespace trovix_package {
namespace {

const TUnitEntry Units[] = {
    {package_info::TrovixMainUnit, nullptr, nullptr},
    {"Trovix", &TrovixUnitInitialization, &TrovixUnitFinalization},
    {"SysInit", nullptr, nullptr},
    {package_info::TrovixRegistrationUnit, nullptr, nullptr},
};

// The loaded package's module: the platform context's.
struct LoadedPackage {
  HINSTANCE Module = 0;
};
HINSTANCE& Loaded() { return PlatformContext::Current().Get<LoadedPackage>().Module; }

void AddIfAbsent(HINSTANCE module, const char* name, const std::vector<std::uint8_t>& bytes) {
  if (!FindResourceData(module, ResourceType::RCData, name)) AddResource(module, ResourceType::RCData, name, bytes);
}

std::span<const std::uint8_t> Bytes(const EmbeddedResource& r) {
  return {reinterpret_cast<const std::uint8_t*>(r.Data), r.Size};
}

}  // namespace

const TPackageInfoTable& GetPackageInfoTable() {
  static const TPackageInfoTable table{Units};
  return table;
}

void Initialize() {
  for (const TUnitEntry& unit : GetPackageInfoTable().Units)
    if (unit.Initialization) unit.Initialization();
}

void Finalize() {
  const auto units = GetPackageInfoTable().Units;
  for (auto it = units.rbegin(); it != units.rend(); ++it)
    if (it->Finalization) it->Finalization();
}

HINSTANCE LoadPackage() {
  if (Loaded()) return Loaded();
  HINSTANCE module = LoadModule(ModuleName);
  for (const EmbeddedResource& r : PackageBitmapResources())
    AddResource(module, ResourceType::Bitmap, r.Name, Bytes(r));
  for (const EmbeddedResource& r : PackageDataResources()) AddResource(module, ResourceType::RCData, r.Name, Bytes(r));
  // Made here from their one definition unless the package ships them as files.
  AddIfAbsent(module, "DESCRIPTION", package_info::WriteDescription(package_info::TrovixDescription));
  AddIfAbsent(module, "PACKAGEINFO", package_info::WritePackageInfo(package_info::TrovixPackageInfo()));
  AddIfAbsent(module, "PACKAGEOPTIONS", package_info::WritePackageOptions(package_info::TrovixPackageOptions()));
  Loaded() = module;
  Initialize();
  Register();
  return module;
}

void UnloadPackage() {
  if (!Loaded()) return;
  Unregister();
  Finalize();
  UnloadModule(Loaded());
  Loaded() = 0;
}

HINSTANCE PackageModule() { return Loaded(); }

}  // namespace trovix_package
