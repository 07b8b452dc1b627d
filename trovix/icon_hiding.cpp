// The designer's icon windows: moved far off the form while a collector shows the components,
// and laid out in a grid again when the form's last collector goes.

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/system/win_api.h"
#include "platform/system/window_system.h"
#include "trovix/form_shared.h"
#include "trovix/trovebar.h"

namespace {

constexpr const char* IconClass = "TContainer";
constexpr int HiddenX = -10000;
constexpr int CellPitch = 30;
constexpr int IconSize = 28;

std::int32_t PackDesignInfo(int x, int y) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) |
                                   (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}

// The running cell of a grid. A row ends after a cell whose x + 27 passes the form's outer
// width. While hiding, a row also ends before its next icon would reach into the form (x + 28
// above 0, after 333 icons), and the next row starts far left again, so that no hidden icon
// ever shows.
struct Cell {
  bool Hiding;
  int FormWidth;
  int X;
  int Y = 0;

  Cell(bool hiding, int formWidth) : Hiding(hiding), FormWidth(formWidth), X(hiding ? HiddenX : 0) {}

  void Advance() {
    const std::int64_t next = std::int64_t{X} + CellPitch;
    const bool rowEnds = std::int64_t{X} + 27 > FormWidth || (Hiding && next + IconSize > 0);
    if (rowEnds) {
      X = Hiding ? HiddenX : 0;
      Y += CellPitch;
    } else {
      X = static_cast<int>(next);
    }
  }
};

}  // namespace

void TTrovebar::ShowComponents(bool show) {
  auto* form = dynamic_cast<TWinControl*>(FForm);
  if (form == nullptr) return;
  const int formWidth = form->Width();

  // Designer positions of the collected components. A record may not have found its component
  // yet (read from a file, or just handed over); it has no position to set.
  const std::unique_ptr<HiddenRecords> hidden = std::move(FHiddenRecords);
  if (show) {
    Cell cell(false, formWidth);
    for (const std::unique_ptr<TNVC>& record : std::as_const(FNVCs)) {
      if (record->Component == nullptr) continue;
      record->Component->SetDesignInfo(PackDesignInfo(cell.X, cell.Y));
      cell.Advance();
    }
  } else {
    // Hiding again: the records hidden last time stand where this would put them, while no record
    // changed and no DesignInfo did since; only those without a component then, and those that
    // came since, are looked at.
    const bool resuming = hidden && hidden->Records == FNVCs.Changes() && hidden->RecordCount <= FNVCs.Count() &&
                          hidden->DesignInfos == TComponent::DesignInfoChanges();
    std::vector<int> unresolved;
    auto hide = [&](int i) {
      TComponent* component = std::as_const(FNVCs)[i]->Component;
      if (component == nullptr) unresolved.push_back(i);
      else component->SetDesignInfo(PackDesignInfo(HiddenX, 0));
    };
    if (resuming)
      for (int i : hidden->Unresolved) hide(i);
    for (int i = resuming ? hidden->RecordCount : 0; i < FNVCs.Count(); ++i) hide(i);
    if (FNVCs.Count() > 0)
      FHiddenRecords = std::make_unique<HiddenRecords>(
          HiddenRecords{FNVCs.Changes(), FNVCs.Count(), TComponent::DesignInfoChanges(), std::move(unresolved)});
  }

  // Every icon window of the form, whoever collected its component, from the back to the front.
  // Where they go does not depend on the collector, so a walk may go on from another's.
  std::optional<IconsWalked>& walked = SharedState().Icons;
  const std::optional<IconsWalked> last = std::move(walked);
  walked.reset();
  if (!form->HandleAllocated()) return;
  const HWND surface = form->Handle();
  WindowSystem& ws = WindowSystem::Current();
  Cell icon(!show, formWidth);
  // Hiding again, when no icon window of the form moved, went, was resized or changed places
  // with another since the last walk, and the form kept its width: the windows placed then stand
  // where this walk would put them, and it goes on from the frontmost of them, over the windows
  // made in front of it since. When no icon window came either, there is nothing to go on to.
  const WindowSystem::ClassStamps stamps = ws.ClassStampsOf(surface, IconClass);
  const bool resuming = !show && last && last->Surface == surface && last->FormWidth == formWidth &&
                        ws.ParentOf(last->Last) == surface && stamps.Placed == last->Placed;
  if (resuming && stamps.Came == last->Came) {
    walked = last;
    return;
  }
  HWND placed = 0;
  HWND window = 0;
  if (resuming) {
    icon.X = last->X;
    icon.Y = last->Y;
    placed = last->Last;
    window = GetWindow(last->Last, GW_HWNDPREV);
  } else {
    window = GetWindow(surface, GW_CHILD);
    if (window != 0) window = GetWindow(window, GW_HWNDLAST);
  }
  for (; window != 0; window = GetWindow(window, GW_HWNDPREV)) {
    char className[254] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::strcmp(className, IconClass) != 0) continue;
    TRect client;
    GetClientRect(window, &client);
    if (client.Width() == IconSize && client.Height() == IconSize) {
      SetWindowPos(window, 0, icon.X, icon.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      icon.Advance();
    } else {
      // A caption window takes no cell: it goes under the icon just placed, when that icon did
      // not end its row.
      SetWindowPos(window, 0, icon.X - CellPitch, icon.Y + CellPitch, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    placed = window;
  }
  if (!show && placed != 0) {
    const WindowSystem::ClassStamps now = ws.ClassStampsOf(surface, IconClass);
    walked = IconsWalked{surface, now.Placed, now.Came, formWidth, placed, icon.X, icon.Y};
  }
}
