#pragma once
// The package module: its table of units, its entry points, and what the host does to load and
// unload it.

#include <span>

#include "platform/system/win_types.h"

namespace trovix_package {

// One unit of the package, with its initialisation and finalisation (either may be empty).
struct TUnitEntry {
  const char* Name;
  void (*Initialization)();
  void (*Finalization)();
};

// The package-information table: the package's units in initialisation order, as PACKAGEINFO
// lists them.
struct TPackageInfoTable {
  std::span<const TUnitEntry> Units;
};

// The package's module name in the module list.
inline constexpr const char* ModuleName = "Trovix30.bpl";

const TPackageInfoTable& GetPackageInfoTable();
// Runs the units' initialisations in table order.
void Initialize();
// Runs the units' finalisations in reverse order.
void Finalize();

// Loads the package as the host does: the module joins LibModuleList with every resource of the
// package (palette bitmaps, DESCRIPTION, PACKAGEINFO, PACKAGEOPTIONS), the units are initialised
// and Register runs. Loading a loaded package returns its module again.
HINSTANCE LoadPackage();
// Reverses LoadPackage: the palette entry and editor leave the designer, the units are finalised
// and the module leaves the list with its resources. Does nothing when the package is not loaded.
void UnloadPackage();
// The package's module while it is loaded, else 0.
HINSTANCE PackageModule();

}  // namespace trovix_package
