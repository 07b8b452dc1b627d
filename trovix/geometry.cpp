// The bar's size on its side and its docking: top edge, left edge, or free.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "trovix/form_shared.h"
#include "trovix/trovebar.h"

namespace {

// Sizes go to SetBounds on every poll tick, whatever the user typed into ButtonWidth and
// ButtonHeight: they are worked out in 64 bits and brought back into [0, INT_MAX].
int ClampSize(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

int ClampToInt(std::int64_t value) {
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Rows or columns for count buttons at capacity per row or column (capacity >= 1); an empty
// list still takes one.
std::int64_t CeilingCount(std::int64_t count, std::int64_t capacity) {
  std::int64_t n = count / capacity;
  if (count % capacity != 0) ++n;
  return n == 0 ? 1 : n;
}

const TControl* AsControl(const TComponent* component) { return component ? component->ToControl() : nullptr; }

}  // namespace

// The heights of the bottom-aligned controls that the form owns, added up. The poll asks for it
// on every tick of every left bar, so it is kept while no control took or left the bottom side or
// changed its height there and the form lost no component, and what came since is added.
std::int64_t TTrovebar::BottomAlignedHeight(const TComponent& form) {
  Shared& shared = SharedState();
  std::optional<Shared::BottomSide>& bottom = shared.Bottom;
  if (!bottom || bottom->Form != &form || bottom->FormRemovals != form.OwnedRemovals() ||
      bottom->Collectors != shared.CollectorsGone || bottom->Changes != TControl::BottomSideChanges() ||
      bottom->Components > form.ComponentCount())
    bottom =
        Shared::BottomSide{&form, form.OwnedRemovals(), shared.CollectorsGone, TControl::BottomSideChanges(), 0, 0};
  for (; bottom->Components < form.ComponentCount(); ++bottom->Components) {
    const TControl* control = AsControl(form.Components(bottom->Components));
    if (control && control->Align() == alBottom) bottom->Height += control->Height();
  }
  return bottom->Height;
}

int TTrovebar::GetBarHeight() const {
  const TControl* form = AsControl(FForm);
  switch (FAttachSide) {
    case asLeft: {
      std::int64_t height = form ? form->ClientHeight() : 0;
      // Every bottom-aligned control of the form counts, wherever it sits and whether it shows.
      if (FForm) {
        height -= BottomAlignedHeight(*FForm);
        if (Owner() == FForm && Align() == alBottom) height += Height();
      }
      return ClampSize(height);
    }
    case asTop: {
      const std::int64_t clientWidth = form ? form->ClientWidth() : 0;
      std::int64_t rows = 1;
      // A ButtonWidth of 0 or less gives no capacity to divide by; the refresh then keeps every
      // button in the first row, so one row it is.
      if (FButtonWidth > 0 && clientWidth > FButtonWidth)
        rows = CeilingCount(FNVCs.Count(), clientWidth / FButtonWidth);
      return ClampSize(rows * FButtonHeight + 10 + FTabSet->Height());
    }
    case asNone: break;
  }
  return ClientHeight();
}

int TTrovebar::GetBarWidth() const {
  const TControl* form = AsControl(FForm);
  switch (FAttachSide) {
    case asLeft: {
      const std::int64_t clientHeight = form ? form->ClientHeight() : 0;
      std::int64_t columns = 1;
      // A ButtonHeight of 0 or less gives no capacity to divide by: one column. A form taller
      // than one button but too short for a second one under it (with the tab strip) makes the
      // refresh start a column for every button, so the capacity is then 1.
      if (FButtonHeight > 0 && clientHeight > FButtonHeight) {
        const std::int64_t capacity = (clientHeight - (FTabSet->Height() + std::int64_t{2})) / FButtonHeight;
        columns = CeilingCount(FNVCs.Count(), std::max<std::int64_t>(capacity, 1));
      }
      if (columns == 1 && FForm) {
        const std::vector<const TTrovebar*>& left = SharedState().FormGroups(*this).Members[static_cast<int>(asLeft)];
        if (left.size() > 1 || (left.size() == 1 && left.front() != this)) columns = 2;
      }
      return ClampSize(columns * FButtonWidth + 10);
    }
    case asTop: return form ? form->ClientWidth() : 0;
    case asNone: break;
  }
  return ClientWidth();
}

void TTrovebar::SetAttachSide(TAttachSide value) {
  // While its form is read the stored side only takes its place: the bar keeps the place and size
  // its file gives it (Loaded and the first poll dock it), and a free bar is simply not retracted.
  if (InState(csLoading)) {
    if (value != FAttachSide) OwnSideChanged();
    FAttachSide = value;
    if (value == asNone) FHidden = false;
    return;
  }
  if (value != FAttachSide) {
    // A free bar cannot be retracted, so it is brought out along the side it leaves.
    if (value == asNone) ShowBar();
    OwnSideChanged();
    FAttachSide = value;
    if (ComponentState() == TComponentState{csDesigning}) UpdateTabList();
  }
  if (value == asLeft || value == asTop) {
    const int width = GetBarWidth();
    const int height = GetBarHeight();
    int left = 0;
    int top = 0;
    if (value == asLeft && FHidden) left = ClampToInt(std::int64_t{FHiddenBarWidth} - width);
    if (value == asTop && FHidden) top = ClampToInt(std::int64_t{FHiddenBarWidth} - height);
    // The poll comes here five times a second; a bar at rest must not be moved at all.
    if (Left() != left || Top() != top || Width() != width || Height() != height) SetBounds(left, top, width, height);
  }
  ComponentRefUpd();
}
