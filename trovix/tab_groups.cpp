// Collectors docked on the same side form a group shown as tabs; picking another collector's tab
// brings that collector's bar forward.
#include <string>
#include <vector>

#include "trovix/trovebar.h"

void TTrovebar::UpdateTabList() {
  if (!FTabSet || !FForm) return;
  std::vector<const TTrovebar*> group;
  int own = -1;
  for (const TTrovebar* bar : FormCollectors()) {
    if (bar->AttachSide() != FAttachSide) continue;
    if (bar == this) own = static_cast<int>(group.size());
    group.push_back(bar);
  }
  auto names = [&](const TTabSet::TTabList& tabs) {
    if (tabs.Count() != static_cast<int>(group.size())) return false;
    for (int i = 0; i < tabs.Count(); ++i)
      if (tabs[i] != group[static_cast<std::size_t>(i)]->Name()) return false;
    return true;
  };
  // A strip that names the group already, with its own tab current, would be rebuilt as it is.
  if (own >= 0 && FTabSet->TabIndex() == own && names(FTabSet->Tabs())) return;
  // The strips of one group name the same tabs: when another strip of the group already names
  // them, this one shares its texts instead of holding a copy.
  const TTabSet::TTabList* same = nullptr;
  for (const TTrovebar* bar : group) {
    if (bar == this || !bar->FTabSet) continue;
    if (names(bar->FTabSet->Tabs())) same = &bar->FTabSet->Tabs();
    break;
  }
  FTabSet->Tabs().Clear();
  if (same) FTabSet->Tabs().Share(*same);
  else
    for (const TTrovebar* bar : group) FTabSet->Tabs().Add(bar->Name());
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
