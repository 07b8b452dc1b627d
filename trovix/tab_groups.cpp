// Collectors docked on the same side form a group shown as tabs; picking another collector's tab
// brings that collector's bar forward.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "trovix/form_shared.h"
#include "trovix/trovebar.h"

TTrovebar::Shared::Groups& TTrovebar::Shared::FormGroups(const TTrovebar& bar) {
  // A collector without a name yet may get one without any name given up, so a group that has
  // one is looked at anew each time.
  const TComponent* form = bar.FForm;
  const std::vector<TTrovebar*>& bars = bar.FormCollectors();
  if (!Grouped || Grouped->Form != form || Grouped->FormRemovals != form->OwnedRemovals() ||
      Grouped->FormNamesGivenUp != form->NamesGivenUp() || Grouped->Collectors != CollectorsGone ||
      Grouped->Sides != Sides || Grouped->Bars != bars.size()) {
    Grouped.emplace();
    bool named = true;
    for (const TTrovebar* member : bars) {
      auto& members = Grouped->Members[static_cast<int>(member->FAttachSide)];
      Grouped->Position[member] = static_cast<int>(members.size());
      members.push_back(member);
      named = named && !member->Name().empty();
    }
    Grouped->Form = form;
    Grouped->FormRemovals = form->OwnedRemovals();
    Grouped->FormNamesGivenUp = named ? form->NamesGivenUp() : ~std::uint64_t{0};
    Grouped->Collectors = CollectorsGone;
    Grouped->Sides = Sides;
    Grouped->Bars = bars.size();
  }
  return *Grouped;
}

void TTrovebar::UpdateTabList() {
  if (!FTabSet || !FForm) return;
  // The groups, found anew when a collector came or went, was renamed or changed sides since.
  Shared::Groups& groups = SharedState().FormGroups(*this);
  const int side = static_cast<int>(FAttachSide);
  const std::vector<const TTrovebar*>& group = groups.Members[side];
  const auto place = groups.Position.find(this);
  const int own = place == groups.Position.end() ? -1 : place->second;
  auto names = [&](const TTabSet::TTabList& tabs) {
    if (tabs.Count() != static_cast<int>(group.size())) return false;
    for (int i = 0; i < tabs.Count(); ++i)
      if (tabs[i] != group[static_cast<std::size_t>(i)]->Name()) return false;
    return true;
  };
  // A strip known to name the group: its tabs have not changed since they were seen to.
  const TTrovebar*& holder = groups.Holder[side];
  if (holder && (!holder->FTabSet || holder->FTabSet->Tabs().Changes() != groups.HolderTabs[side])) holder = nullptr;
  auto hold = [&](const TTrovebar* bar) {
    holder = bar;
    groups.HolderTabs[side] = bar->FTabSet->Tabs().Changes();
  };
  // A strip that names the group already, with its own tab current, would be rebuilt as it is.
  if (own >= 0 && FTabSet->TabIndex() == own) {
    if (holder && (holder == this || FTabSet->Tabs().SharesTexts(holder->FTabSet->Tabs()))) return;
    if (names(FTabSet->Tabs())) {
      if (!holder) hold(this);
      return;
    }
  }
  // The strips of one group name the same tabs: when another strip of the group already names
  // them, this one shares its texts instead of holding a copy.
  if (!holder || holder == this) {
    holder = nullptr;
    for (const TTrovebar* bar : group) {
      if (bar == this || !bar->FTabSet) continue;
      if (names(bar->FTabSet->Tabs())) hold(bar);
      break;
    }
  }
  FTabSet->Tabs().Clear();
  if (holder) {
    FTabSet->Tabs().Share(holder->FTabSet->Tabs());
  } else {
    for (const TTrovebar* bar : group) FTabSet->Tabs().Add(bar->Name());
    hold(this);
  }
  // The cleared strip has no current tab, so TabChange lets this pass without switching bars.
  if (own >= 0) FTabSet->SetTabIndex(own);
}

void TTrovebar::TabChange(TObject* sender, int newTab, bool& allowChange) {
  if (!FDesigning || FTabSet->TabIndex() == -1) return;

  // Copied: the strip may be rebuilt below.
  const std::string name = FTabSet->Tabs()[newTab];
  auto* target = dynamic_cast<TTrovebar*>(FForm->FindComponent(name));
  if (!target || target == this) {
    // The strip is out of date (a collector was renamed or removed since it was built): show
    // the group as it is now and switch nothing.
    allowChange = false;
    UpdateTabList();
    return;
  }

  // Each call runs to its end, so this bar's slide is over before the target's begins.
  HideBar();
  target->ShowBar();
  if (FDesigner) FDesigner->SelectComponent(target);

  // The group does not allow all its buttons up; allowing it for a moment lets the pressed one go.
  for (const auto& record : FNVCs) {
    if (!record || !record->Button || !record->Button->Down()) continue;
    TSpeedButton& button = *record->Button;
    button.SetAllowAllUp(true);
    button.SetDown(false);
    button.SetAllowAllUp(false);
    break;
  }

  // This strip keeps its own collector's tab current.
  allowChange = false;
}

void TTrovebar::TabMouseMove(TObject* sender, TShiftState shift, int x, int y) {
  // The strip's own coordinates go on unconverted: the strip lies along the exposed edge of a
  // retracted top bar, and its small Y values are what let the approach test pass there.
  MouseMove(shift, x, y);
}
