// Auto-hide: the poll that retracts a bar nobody uses, the mouse approach that brings it back,
// the slide between the two, the window's timers, and the auto-hide setting that all
// collectors of a form share.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/system/win_api.h"
#include "trovix/trovebar.h"

namespace {

constexpr UINT PollTimer = 1;
constexpr UINT FirstPassTimer = 2;

int ClampToInt(std::int64_t value) {
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Nearest integer, an exact half going to the even neighbour.
double RoundHalfEven(double value) {
  const double lower = std::floor(value);
  const double fraction = value - lower;
  if (fraction > 0.5) return lower + 1;
  if (fraction < 0.5) return lower;
  return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

int ClampToInt(double value) {
  if (value <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (value >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

}  // namespace

void TTrovebar::ScrollBar(int distance) {
  const int startLeft = Left();
  const int startTop = Top();
  const DWORD start = GetTickCount();
  DWORD now = start;
  // The elapsed time is the difference of two tick counts, which stays right when the tick
  // count wraps; comparing the raw counts would end the slide at once or never near a wrap.
  // The test comes before the time is read, so the last step may see more than ScrollTime.
  while (static_cast<std::int64_t>(static_cast<DWORD>(now - start)) < FScrollTime) {
    now = GetTickCount();
    const double elapsed = static_cast<DWORD>(now - start);
    const double offset = RoundHalfEven(elapsed / FScrollTime * distance);
    // A step never takes the bar past the form's edge; the final placement below does the rest.
    if (FAttachSide == asLeft) {
      const int position = ClampToInt(startLeft + offset);
      if (position < 1) SetLeft(position);
    } else if (FAttachSide == asTop) {
      const int position = ClampToInt(startTop + offset);
      if (position < 1) SetTop(position);
    }
    // No message is handled during a slide, so the motion shows only through forced repaints.
    UpdateWindow(HandleAllocated() ? Handle() : 0);
    auto* form = dynamic_cast<TWinControl*>(FForm);
    UpdateWindow(form && form->HandleAllocated() ? form->Handle() : 0);
  }
  if (FAttachSide == asLeft) SetBounds(ClampToInt(std::int64_t{startLeft} + distance), Top(), Width(), Height());
  else if (FAttachSide == asTop) SetBounds(Left(), ClampToInt(std::int64_t{startTop} + distance), Width(), Height());
}

void TTrovebar::HideBar() {
  if (FHidden || !FAutoHide) return;
  if (FAttachSide == asLeft) ScrollBar(ClampToInt(std::int64_t{FHiddenBarWidth} - Width()));
  else if (FAttachSide == asTop) ScrollBar(ClampToInt(std::int64_t{FHiddenBarWidth} - Height()));
  FHidden = true;
}

void TTrovebar::ShowBar() {
  UpdateTabList();
  BringToFront();
  if (FHidden) {
    if (FAttachSide == asLeft) ScrollBar(ClampToInt(std::int64_t{Width()} - FHiddenBarWidth));
    else if (FAttachSide == asTop) ScrollBar(ClampToInt(std::int64_t{Height()} - FHiddenBarWidth));
    FHidden = false;
  }
}

void TTrovebar::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  // The user may have dropped the collector into a panel; it belongs on the form.
  if (Owner() != nullptr && static_cast<TComponent*>(Parent()) != Owner()) {
    if (auto* owner = dynamic_cast<TWinControl*>(Owner())) {
      SetParent(owner);
      SetAttachSide(FAttachSide);
      Collect();
    }
  }
  if (FAttachSide == asTop && y > 30) return;
  if (FAttachSide == asLeft && (x < std::int64_t{Width()} - 30 || x > Width())) return;
  // A docked bar always has Top 0 or less; the test only holds back a free bar.
  if (FHidden && Top() < 10) ShowBar();
}

void TTrovebar::WMTimer(TMessage& message) {
  if (message.WParam == FirstPassTimer) {
    KillTimer(Handle(), FirstPassTimer);
    Collect();
  }
  TPoint cursor;
  GetCursorPos(&cursor);
  TRect near;
  GetWindowRect(Handle(), &near);
  InflateRect(&near, 40, 40);
  // Outside the designer there is no selection to ask about, and nothing to retract for.
  if (!PtInRect(&near, cursor) && !FHidden && FDesigning && FDesigner != nullptr) {
    // A local list: it is freed on every way out, an exception from the designer included.
    TComponentList selection;
    FDesigner->GetSelections(selection);
    bool found = false;
    for (int i = 0; i < selection.Count() && !found; ++i) {
      TComponent* selected = selection[i];
      if (selected == this) {
        found = true;
        break;
      }
      for (const std::unique_ptr<TNVC>& record : std::as_const(FNVCs)) {
        if (record->Component == selected) {
          found = true;
          break;
        }
      }
    }
    if (!found) HideBar();
  }
  SetAttachSide(FAttachSide);
  DefaultHandler(message);
}

void TTrovebar::WMCreate(TMessage&) {
  // The one-shot first, so that the first collection pass runs soon after the window exists.
  FTimerHandle = SetTimer(Handle(), FirstPassTimer, 1, nullptr);
  FTimerHandle = SetTimer(Handle(), PollTimer, 200, nullptr);
}

void TTrovebar::WMDestroy(TMessage&) {
  if (!HandleAllocated()) return;
  KillTimer(Handle(), FirstPassTimer);
  KillTimer(Handle(), PollTimer);
}

void TTrovebar::SetAutoHide(bool value) {
  if (value == FAutoHide) return;
  // Sent, not posted: when the loop ends every other collector has switched already. While the
  // form is read this reaches the collectors read before this one, whose windows are made for it.
  // The form's collectors are copied first: a window made for the message may have the list
  // found anew.
  if (FForm) {
    const std::vector<TTrovebar*> bars = FormCollectors();
    for (TTrovebar* bar : bars) SendMessageA(bar->Handle(), CM_AUTOHIDE, value ? 1 : 0, reinterpret_cast<LPARAM>(this));
  }
  // This bar itself does not slide while its form is read: it takes its place once the form
  // stands (the poll docks it).
  if (InState(csLoading)) {
    FAutoHide = value;
    AutoHideChanged();
    if (!value) FHidden = false;
    return;
  }
  // Turning auto-hide on moves nothing now: the poll retracts this bar once it is not in use.
  if (!value) ShowBar();
  FAutoHide = value;
  AutoHideChanged();
}

void TTrovebar::CMAutoHide(TMessage& message) {
  if (message.LParam == reinterpret_cast<LPARAM>(this)) return;
  if (message.WParam != 0 && message.WParam != 1) return;
  FAutoHide = message.WParam == 1;
  AutoHideChanged();
  // The receivers jump instead of sliding, so that the bars of a form do not slide one after
  // another; ScrollTime comes back however the switch ends.
  struct RestoreScrollTime {
    int& Field;
    int Saved;
    ~RestoreScrollTime() { Field = Saved; }
  } restore{FScrollTime, FScrollTime};
  FScrollTime = 0;
  if (FAutoHide) HideBar();
  else ShowBar();
}
