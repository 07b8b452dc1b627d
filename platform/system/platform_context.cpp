#include "platform/system/platform_context.h"

#include <array>

namespace {
PlatformContext*& Installed() {
  static PlatformContext* installed = nullptr;
  return installed;
}

// The program's units, added while the program starts. Plain data, so that it is there before
// the first unit is added and after the last context went.
struct ProgramUnits {
  std::array<PlatformContext::Unit, 16> Units{};
  std::size_t Count = 0;
};
ProgramUnits& Units() {
  static constinit ProgramUnits units;
  return units;
}
}  // namespace

PlatformContext::PlatformContext() : FPrevious(Installed()) {
  Installed() = this;
  const ProgramUnits& units = Units();
  for (std::size_t i = 0; i < units.Count; ++i)
    if (units.Units[i].Initialization) units.Units[i].Initialization();
}

PlatformContext::~PlatformContext() {
  PlatformContext* const previous = FPrevious;
  Installed() = this;
  const ProgramUnits& units = Units();
  for (std::size_t i = units.Count; i-- > 0;)
    if (units.Units[i].Finalization) units.Units[i].Finalization();
  // A part that goes may still ask for one made after it, which is then made anew and goes too.
  while (!FParts.empty()) {
    auto [slot, part] = std::move(FParts.back());
    FParts.pop_back();
    part.reset();
    FSlots[slot] = nullptr;
  }
  Installed() = previous;
}

PlatformContext& PlatformContext::Current() {
  if (PlatformContext* installed = Installed()) return *installed;
  // The process's own: made on first use, it stays current until the program ends.
  static PlatformContext process;
  return process;
}

void PlatformContext::AddProgramUnit(Unit unit) {
  ProgramUnits& units = Units();
  if (units.Count == units.Units.size()) return;
  units.Units[units.Count++] = unit;
  if (Installed() && unit.Initialization) unit.Initialization();
}

std::size_t PlatformContext::NextSlot() {
  static std::size_t next = 0;
  return next++;
}

void PlatformContext::Keep(std::size_t slot, void* part, std::unique_ptr<PartBase> owner) {
  if (slot >= FSlots.size()) FSlots.resize(slot + 1, nullptr);
  FSlots[slot] = part;
  FParts.emplace_back(slot, std::move(owner));
}
