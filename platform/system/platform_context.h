#pragma once
// All process-wide state of the platform and of what runs on it, in one object: the window
// system, the GDI and module tables, the class registry, the dialog and popup services, the host
// services, the current designer session and the state of the linked units. Each layer keeps its
// part here (a part is any default-constructible type, made on first use); no layer keeps state
// of its own in a global.
//
// A context is a scope: made, it is current and the program's units are initialized in it;
// destroyed, their finalizations run, its parts go (the last made first) and the context that was
// current before is current again. A test or a session that makes one starts clean by
// construction. Code that runs without one uses the process's own, made on first use.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

class PlatformContext {
 public:
  PlatformContext();
  ~PlatformContext();
  PlatformContext(const PlatformContext&) = delete;
  PlatformContext& operator=(const PlatformContext&) = delete;

  static PlatformContext& Current();

  // The context's part of that type.
  template <class Part>
  Part& Get() {
    const std::size_t slot = SlotOf<Part>();
    if (slot < FSlots.size() && FSlots[slot]) return *static_cast<Part*>(FSlots[slot]);
    auto part = std::make_unique<Holder<Part>>();
    Part& made = part->Value;
    Keep(slot, &made, std::move(part));
    return made;
  }

  // A unit of the program: its initialization runs in every context as it is made (and at once in
  // the current context when the unit is added while one lives), its finalization as it goes.
  struct Unit {
    void (*Initialization)() = nullptr;
    void (*Finalization)() = nullptr;
  };
  static void AddProgramUnit(Unit unit);

 private:
  struct PartBase {
    virtual ~PartBase() = default;
  };
  template <class Part>
  struct Holder final : PartBase {
    Part Value;
  };
  static std::size_t NextSlot();
  template <class Part>
  static std::size_t SlotOf() {
    static const std::size_t slot = NextSlot();
    return slot;
  }
  void Keep(std::size_t slot, void* part, std::unique_ptr<PartBase> owner);

  std::vector<void*> FSlots;                                              // by part type
  std::vector<std::pair<std::size_t, std::unique_ptr<PartBase>>> FParts;  // by slot, in the order made
  PlatformContext* FPrevious = nullptr;
};
