#pragma once
// What the collectors of a form share, kept with the collector unit's state in the platform
// context: what one collector found out about the form, so that each of the others need not find
// it out again while what it depends on stays as it was.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "trovix/shared_name_list.h"
#include "trovix/trovebar.h"

// What a pass over the whole form finds the form's components held as, taken once for all the
// collectors whose passes come while the form and what their records hold stay as they were: a
// pass then takes what nobody holds and bars the names held, apart from its own and those it
// bars already, without asking about each component in turn.
struct TTrovebar::Census {
  const TComponent* Form = nullptr;
  std::uint64_t FormRemovals = 0, FormNamesGivenUp = 0, Collectors = 0, Holdings = 0;
  int Components = 0;
  const void* Excluded = nullptr;  // the excluded class names it was taken with
  std::vector<int> Unnamed;        // the places of the components that had no name
  std::vector<int> Unheld;         // the places of the collectable components nobody held
  // The names of the collectable components that records held, in the form's order, with each
  // its component and the one collector that held it (nil when several did).
  std::shared_ptr<TSharedNameList::Storage> Held;
  std::vector<const TComponent*> HeldComponents;
  std::vector<const TTrovebar*> Holders;
};

struct TTrovebar::Shared {
  // Every collector's record list counts its changes into this one tally.
  std::uint64_t RecordLists = 0;
  // Counts the changes of any collector's side, and of any collector's AutoHide.
  std::uint64_t Sides = 0;
  std::uint64_t AutoHides = 0;
  // Counts the collectors that went, so that a list of a form's collectors can tell that it still
  // holds only live ones.
  std::uint64_t CollectorsGone = 0;

  // The collectors of the form last asked about, in its order, found anew only when its
  // components changed otherwise than by new ones.
  struct {
    const TComponent* Form = nullptr;
    std::uint64_t FormRemovals = 0;
    int Components = 0;
    std::uint64_t Collectors = 0;
    std::vector<TTrovebar*> Bars;
  } Seen;

  // The last pass that started with neither records nor foreign names and took nothing: every
  // named component it could collect, another collector held. Any collector that holds nothing
  // finds the same while the form's components and every record list stay as they were then.
  struct Survey {
    const TComponent* Form = nullptr;
    std::uint64_t FormRemovals = 0, FormNamesGivenUp = 0, RecordLists = 0;
    int Components = 0;
    std::vector<int> Unnamed;  // the places of the components that had no name
    TSharedNameList Foreign;   // the foreign names that pass ended with
  };
  std::optional<Survey> Surveyed;

  // The last census taken.
  std::optional<Census> Counted;
  // The part of RecordLists that changed no holding: records dropped that held nothing (no
  // component of theirs, and their name finds none that a pass takes).
  std::uint64_t IdleRecordChanges = 0;

  // What a new collector takes from those before it on each side: the AutoHide of the last one,
  // and whether any one does not hide. Folded in as collectors come, found anew when one went,
  // changed sides or AutoHide, or the form lost a component.
  struct Sayings {
    const TComponent* Form = nullptr;
    std::uint64_t FormRemovals = 0, Collectors = 0, Sides = 0, AutoHides = 0;
    std::size_t Heard = 0;  // the form's collectors folded in, from the first
    struct Side {
      bool Any = false, LastAutoHide = true, AnyShown = false;
    } On[3];
  };
  std::optional<Sayings> Said;

  // Every record of the form's collectors, indexed as a pass looks them up, as the last stored
  // list read left them: while no record list changed since, the next collector whose list is
  // read (holding nothing yet) finds what the others hold there.
  struct Reading {
    const TComponent* Form = nullptr;
    std::uint64_t FormRemovals = 0, FormNamesGivenUp = 0, Collectors = 0, RecordLists = 0;
    std::shared_ptr<PassIndex> Held;
    // The one collector whose records these are, when one alone holds any: its first pass takes
    // them back as its own index.
    const TTrovebar* Sole = nullptr;
  };
  std::optional<Reading> Read;

  // The heights of the form's bottom-aligned controls added up, as a left bar's height leaves them
  // out: found anew when a control took or left the bottom side or changed its height there, or
  // the form lost a component; the components that came since are added to it.
  struct BottomSide {
    const TComponent* Form = nullptr;
    std::uint64_t FormRemovals = 0, Collectors = 0, Changes = 0;
    int Components = 0;  // the form's components added up, from the first
    std::int64_t Height = 0;
  };
  std::optional<BottomSide> Bottom;

  // The last walk that hid the form's icon windows, whichever collector made it: the icons'
  // places do not depend on the collector.
  std::optional<IconsWalked> Icons;

  // The form's collectors grouped by side, in the form's order, found anew when a collector came
  // or went, was renamed or changed sides.
  struct Groups {
    // Provided, so that the optional below can make one while Shared is still being defined.
    Groups() {}
    const TComponent* Form = nullptr;
    std::uint64_t FormRemovals = 0, FormNamesGivenUp = 0, Collectors = 0, Sides = 0;
    std::size_t Bars = 0;
    std::vector<const TTrovebar*> Members[3];
    std::unordered_map<const TTrovebar*, int> Position;  // in its side's group
    // Per side, a collector whose strip named its group when its tabs had counted that many
    // changes; nil for none.
    const TTrovebar* Holder[3] = {};
    std::uint64_t HolderTabs[3] = {};
  };
  std::optional<Groups> Grouped;
  // The groups of the form of that collector, as they stand now.
  Groups& FormGroups(const TTrovebar& bar);
};
