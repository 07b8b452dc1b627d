#include "platform/system/window_system.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "platform/system/platform_context.h"

namespace {
// Handle values are never reused, not even by the window system of a new platform context: a
// control that kept a handle from before must not reach a window of the new one.
HWND NextHandle() {
  static HWND next = 0x100;
  return next++;
}

// Ranks of siblings: the first child's is the middle of the range, a window brought to the front
// or sent to the back takes a step past the frontmost or backmost, and one placed between two
// takes the middle between them. They are spread again only when no room is left.
constexpr std::uint64_t RankStep = std::uint64_t{1} << 32;
constexpr std::uint64_t MiddleRank = std::uint64_t{1} << 63;

// Whether a tick count lies at or after another, across the 32-bit wrap of the tick count.
bool Reached(std::uint32_t now, std::uint32_t due) { return static_cast<std::int32_t>(now - due) >= 0; }

// Half the ring of 32-bit tick counts: a tick count that far behind the present counts as the
// farthest behind it, one less as the farthest ahead.
constexpr std::uint32_t HalfRing = std::uint32_t{1} << 31;
}  // namespace

WindowSystem::WindowSystem() : FClock(std::make_unique<VirtualClock>()) {
  FClassNames.push_back(&FClassIds.try_emplace(std::string()).first->first);
}

WindowSystem::~WindowSystem() = default;

WindowSystem& WindowSystem::Current() { return PlatformContext::Current().Get<WindowSystem>(); }

WindowSystem::Window* WindowSystem::Find(HWND window) {
  return const_cast<Window*>(static_cast<const WindowSystem&>(*this).Find(window));
}

const WindowSystem::Window* WindowSystem::Find(HWND window) const {
  if (window == 0) return &FDesktop;
  if (window < FFirstHandle || FBlocks.empty()) return nullptr;
  const std::size_t place = window - FFirstHandle;
  const std::size_t block = place / kBlockWindows;
  if (block >= FBlocks.size() || !FBlocks[block]) return nullptr;
  const Window& w = FBlocks[block]->Places[place % kBlockWindows];
  return w.Handle == window ? &w : nullptr;
}

WindowSystem::Window& WindowSystem::Place(HWND handle) {
  if (FBlocks.empty()) FFirstHandle = handle;
  const std::size_t place = handle - FFirstHandle;
  const std::size_t block = place / kBlockWindows;
  if (block >= FBlocks.size()) FBlocks.resize(block + 1);
  if (!FBlocks[block]) FBlocks[block] = std::make_unique<Block>();
  ++FBlocks[block]->Windows;
  ++FWindowCount;
  return FBlocks[block]->Places[place % kBlockWindows];
}

void WindowSystem::Erase(HWND handle) {
  const std::size_t place = handle - FFirstHandle;
  const std::size_t block = place / kBlockWindows;
  FBlocks[block]->Places[place % kBlockWindows] = Window{};
  --FWindowCount;
  if (--FBlocks[block]->Windows == 0 && block + 1 < FBlocks.size()) FBlocks[block].reset();
}

HWND WindowSystem::CreateWindowHandle(const std::string& className, HWND parent, const TRect& bounds,
                                      WindowTarget* target, DWORD style) {
  if (!Find(parent)) parent = 0;
  HWND handle = NextHandle();
  Window w;
  w.Handle = handle;
  const auto [named, added] = FClassIds.try_emplace(className, static_cast<std::uint32_t>(FClassNames.size()));
  if (added) FClassNames.push_back(&named->first);
  w.ClassId = named->second;
  w.Parent = parent;
  w.Bounds = bounds;
  w.Style = style;
  w.Target = target;
  Window& made = Place(handle) = std::move(w);
  // A new window goes in front of its siblings.
  Link(made, SIZE_MAX, true);
  return handle;
}

void WindowSystem::Link(Window& w, std::size_t at, bool came) {
  Family& kin = Find(w.Parent)->Kids();
  auto& siblings = kin.Children;
  // A window put in front keeps the gaps behind it; any other place is counted without them.
  if (at < siblings.size()) kin.CloseGaps();
  at = std::min(at, siblings.size());
  // The rank between the neighbours' ranks, when there is room.
  const Window* behind = at > 0 ? Find(siblings[at - 1]) : nullptr;
  const Window* before = at < siblings.size() ? Find(siblings[at]) : nullptr;
  bool ranked = true;
  if (!behind && !before) w.Rank = MiddleRank;
  else if (!before) {
    ranked = behind->Rank <= UINT64_MAX - RankStep;
    w.Rank = behind->Rank + RankStep;
  } else if (!behind) {
    ranked = before->Rank > 0;
    w.Rank = before->Rank > RankStep ? before->Rank - RankStep : before->Rank / 2;
  } else {
    ranked = before->Rank - behind->Rank >= 2;
    w.Rank = behind->Rank + (before->Rank - behind->Rank) / 2;
  }
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), w.Handle);
  w.Index = static_cast<std::uint32_t>(at);
  if (!ranked) Rerank(kin);
  if (came) ++kin.Of(w).Came;
  // A window that moved in the z-order has counted on its class's stamps what it passed.
  if (at + 1 < siblings.size()) ++kin.Stamps.Placed;
}

void WindowSystem::Rerank(Family& kin) {
  kin.CloseGaps();
  const std::size_t count = kin.Children.size();
  for (std::size_t i = 0; i < count; ++i) {
    Window* child = Find(kin.Children[i]);
    child->Index = static_cast<std::uint32_t>(i);
    child->Rank = MiddleRank - count / 2 * RankStep + i * RankStep;
  }
}

void WindowSystem::Unlink(Window& w) {
  Window* parent = Find(w.Parent);
  if (!parent) return;
  Family& kin = parent->Kids();
  auto& siblings = kin.Children;
  const std::size_t at = PlaceAmongKin(w, kin);
  if (at == SIZE_MAX) return;
  if (at + 1 == siblings.size()) {
    siblings.pop_back();
    while (!siblings.empty() && siblings.back() == 0) {
      siblings.pop_back();
      --kin.Gaps;
    }
    return;
  }
  siblings[at] = 0;
  // Closing the gaps walks the list once they are as many as the windows, so that each window that
  // goes costs the same.
  if (++kin.Gaps * 2 > siblings.size()) kin.CloseGaps();
}

void WindowSystem::DestroyWindowHandle(HWND window) {
  if (window == 0 || !Find(window)) return;
  // The window hears of its destruction first, then its children go, front to back.
  if (WindowTarget* target = Find(window)->Target) {
    try {
      target->HandleMessage(window, WM_DESTROY, 0, 0);
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
  Window* w = Find(window);
  if (!w) return;
  std::vector<HWND> children = w->Kin ? w->Kin->Children : std::vector<HWND>{};
  for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyWindowHandle(*it);
  w = Find(window);
  if (!w) return;
  if (FCapture == window) FCapture = 0;
  ChildGone(*w);
  Unlink(*w);
  if (w->Timers > 0) {
    const auto first = FTimers.lower_bound({window, 0});
    const auto last = FTimers.upper_bound({window, std::numeric_limits<UINT>::max()});
    for (auto it = first; it != last; ++it) Unschedule(it->second);
    FTimers.erase(first, last);
  }
  Erase(window);
}

bool WindowSystem::IsWindow(HWND window) const { return window != 0 && Find(window) != nullptr; }

void WindowSystem::SetTarget(HWND window, WindowTarget* target) {
  if (Window* w = Find(window); w && window != 0) w->Target = target;
}

WindowTarget* WindowSystem::Target(HWND window) const {
  const Window* w = Find(window);
  return w ? w->Target : nullptr;
}

void WindowSystem::SetClientInsets(HWND window, const TRect& insets) {
  Window* w = Find(window);
  if (!w) return;
  if (window != 0 && !(w->ClientInsets() == insets)) {
    if (Window* parent = Find(w->Parent)) {
      ++parent->Kids().Stamps.Sized;
      parent->Kids().CountPlaced(*w);
    }
  }
  if (w->Kin || !(insets == TRect{})) w->Kids().Insets = insets;
}

void WindowSystem::SetBounds(HWND window, const TRect& bounds) {
  Window* w = Find(window);
  if (!w || window == 0) return;
  if (Window* parent = Find(w->Parent); parent && !(w->Bounds == bounds)) {
    if (w->Bounds.Width() != bounds.Width() || w->Bounds.Height() != bounds.Height()) ++parent->Kids().Stamps.Sized;
    parent->Kids().CountPlaced(*w);
  }
  w->Bounds = bounds;
}

WindowSystem::ChildStamps WindowSystem::ChildStampsOf(HWND window) const {
  const Window* w = Find(window);
  return w && w->Kin ? w->Kin->Stamps : ChildStamps{};
}

WindowSystem::ClassStamps WindowSystem::ClassStampsOf(HWND window, const std::string& className) const {
  const Window* w = Find(window);
  const auto named = FClassIds.find(className);
  if (!w || !w->Kin || named == FClassIds.end() || named->second >= w->Kin->ByClass.size()) return {};
  return w->Kin->ByClass[named->second];
}

void WindowSystem::ChildGone(const Window& w) {
  if (Window* parent = Find(w.Parent)) {
    ++parent->Kids().Stamps.Gone;
    ++parent->Kids().Stamps.Sized;
    parent->Kids().CountPlaced(w);
  }
}

std::size_t WindowSystem::PlaceAmongKin(const Window& w, const Family& kin) const {
  const auto& siblings = kin.Children;
  if (w.Index < siblings.size() && siblings[w.Index] == w.Handle) return w.Index;
  // The first entry whose rank is not below the window's, a gap taking the rank of the next
  // window in front of it (the front entry is never a gap), so that the ranks still grow.
  auto rankFrom = [&](std::size_t i, std::size_t end) {
    while (i < end && siblings[i] == 0) ++i;
    return i;
  };
  std::size_t low = 0;
  std::size_t high = siblings.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const std::size_t probe = rankFrom(middle, high);
    if (probe < high && Find(siblings[probe])->Rank < w.Rank) low = probe + 1;
    else high = middle;
  }
  const std::size_t at = rankFrom(low, siblings.size());
  if (at == siblings.size() || siblings[at] != w.Handle) return SIZE_MAX;
  w.Index = static_cast<std::uint32_t>(at);
  return at;
}

void WindowSystem::ChildPassing(const Window& w, std::size_t from, std::size_t to) {
  Window* parent = Find(w.Parent);
  if (!parent) return;
  const auto& siblings = parent->Kids().Children;
  for (std::size_t i = from; i < to && i < siblings.size(); ++i) {
    if (siblings[i] == 0) continue;
    const Window* other = Find(siblings[i]);
    if (other && other != &w && other->ClassId == w.ClassId) {
      parent->Kids().CountPlaced(w);
      return;
    }
  }
}

TRect WindowSystem::BoundsOf(HWND window) const {
  const Window* w = Find(window);
  return w ? w->Bounds : TRect{};
}

void WindowSystem::SetParentWindow(HWND window, HWND parent) {
  Window* w = Find(window);
  if (!w || window == 0 || window == parent) return;
  if (!Find(parent)) parent = 0;
  ChildGone(*w);
  Unlink(*w);
  w->Parent = parent;
  Link(*w, SIZE_MAX, true);
}

HWND WindowSystem::ParentOf(HWND window) const {
  const Window* w = Find(window);
  return w ? w->Parent : 0;
}

void WindowSystem::SetStyle(HWND window, DWORD style) {
  if (Window* w = Find(window); w && window != 0) w->Style = style;
}

std::string WindowSystem::ClassNameOf(HWND window) const {
  const Window* w = Find(window);
  return w ? *FClassNames[w->ClassId] : std::string();
}

DWORD WindowSystem::StyleOf(HWND window) const {
  const Window* w = Find(window);
  return w ? w->Style : 0;
}

const std::vector<HWND>& WindowSystem::ChildrenOf(HWND window) const {
  static const std::vector<HWND> none;
  const Window* w = Find(window);
  if (!w || !w->Kin) return none;
  w->Kin->CloseGaps();
  return w->Kin->Children;
}

std::ptrdiff_t WindowSystem::ChildIndexOf(HWND window) const {
  const Window* w = window == 0 ? nullptr : Find(window);
  if (!w) return -1;
  const Window* parent = Find(w->Parent);
  if (!parent || !parent->Kin) return -1;
  // Places are counted without the gaps.
  Family& kin = *parent->Kin;
  kin.CloseGaps();
  const auto& siblings = kin.Children;
  if (w->Index < siblings.size() && siblings[w->Index] == window) return static_cast<std::ptrdiff_t>(w->Index);
  const auto found = std::lower_bound(siblings.begin(), siblings.end(), w->Rank,
                                      [&](HWND sibling, std::uint64_t rank) { return Find(sibling)->Rank < rank; });
  if (found == siblings.end() || *found != window) return -1;
  const auto at = static_cast<std::size_t>(found - siblings.begin());
  w->Index = static_cast<std::uint32_t>(at);
  // A walk over the siblings asks for a neighbour next: it learns its place too.
  if (at > 0) Find(siblings[at - 1])->Index = static_cast<std::uint32_t>(at - 1);
  if (at + 1 < siblings.size()) Find(siblings[at + 1])->Index = static_cast<std::uint32_t>(at + 1);
  return static_cast<std::ptrdiff_t>(at);
}

void WindowSystem::BringToFront(HWND window) {
  Window* w = Find(window);
  if (!w || window == 0) return;
  // Counted by the places as they stand, gaps included: a window brought to the front leaves a
  // gap behind, and the next one brought there need not close it.
  const Window* parent = Find(w->Parent);
  if (parent && parent->Kin)
    if (const std::size_t at = PlaceAmongKin(*w, *parent->Kin); at != SIZE_MAX) ChildPassing(*w, at + 1, SIZE_MAX);
  Unlink(*w);
  Link(*w, SIZE_MAX, false);
}

void WindowSystem::SendToBack(HWND window) {
  Window* w = Find(window);
  if (!w || window == 0) return;
  if (const std::ptrdiff_t at = ChildIndexOf(window); at > 0) ChildPassing(*w, 0, static_cast<std::size_t>(at));
  Unlink(*w);
  Link(*w, 0, false);
}

void WindowSystem::PlaceInFrontOf(HWND window, HWND sibling) {
  Window* w = Find(window);
  if (!w || window == 0 || window == sibling) return;
  if (Window* parent = Find(w->Parent)) parent->Kids().CountPlaced(*w);
  Unlink(*w);
  // In front of the sibling when it is one; else in front of all.
  const Window* s = sibling == 0 ? nullptr : Find(sibling);
  const std::ptrdiff_t at = s && s->Parent == w->Parent ? ChildIndexOf(sibling) : -1;
  Link(*w, at < 0 ? SIZE_MAX : static_cast<std::size_t>(at) + 1, false);
}

TPoint WindowSystem::ClientOrigin(HWND window) const {
  const Window* w = Find(window);
  if (!w || window == 0) return {};
  TPoint base = w->Parent == 0 ? TPoint{} : ClientOrigin(w->Parent);
  const TRect insets = w->ClientInsets();
  return {AddInt(AddInt(base.X, w->Bounds.Left), insets.Left), AddInt(AddInt(base.Y, w->Bounds.Top), insets.Top)};
}

TRect WindowSystem::ScreenRect(HWND window) const {
  const Window* w = Find(window);
  if (!w || window == 0) return {};
  TPoint base = w->Parent == 0 ? TPoint{} : ClientOrigin(w->Parent);
  return {AddInt(base.X, w->Bounds.Left), AddInt(base.Y, w->Bounds.Top), AddInt(base.X, w->Bounds.Right),
          AddInt(base.Y, w->Bounds.Bottom)};
}

TRect WindowSystem::ClientRect(HWND window) const {
  const Window* w = Find(window);
  if (!w || window == 0) return {};
  const TRect insets = w->ClientInsets();
  int width = SubInt(SubInt(w->Bounds.Width(), insets.Left), insets.Right);
  int height = SubInt(SubInt(w->Bounds.Height(), insets.Top), insets.Bottom);
  return {0, 0, std::max(width, 0), std::max(height, 0)};
}

bool WindowSystem::Post(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (!IsWindow(window)) return false;
  FQueue.push_back({window, msg, wparam, lparam});
  return true;
}

LRESULT WindowSystem::Deliver(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  WindowTarget* target = Target(window);
  if (!IsWindow(window) || !target) return 0;
  try {
    return target->HandleMessage(window, msg, wparam, lparam);
  } catch (...) {
    HandleException(std::current_exception());
    return 0;
  }
}

LRESULT WindowSystem::Send(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  return Deliver(window, msg, wparam, lparam);
}

bool WindowSystem::GetNext(QueuedMessage& message) {
  if (!FQueue.empty()) {
    message = FQueue.front();
    FQueue.pop_front();
    return true;
  }
  if (FDue.empty()) return false;
  // Of the timers due by now, the one due first, and of those due together the one set first:
  // the first in the due order after the present less half the ring, when it is due by now.
  const std::uint32_t now = TickCount();
  const std::uint32_t behindAll = now + HalfRing;
  auto first = FDue.lower_bound({behindAll + 1, 0, {}});
  if (first == FDue.end()) first = FDue.begin();
  if (first->Due == behindAll || !Reached(now, first->Due)) return false;
  const TimerTable::iterator next = first->Of;
  Timer& timer = next->second;
  FDue.erase(first);
  // The next due time keeps the timer's phase; periods that passed meanwhile are skipped.
  timer.Due += timer.Period;
  if (Reached(now, timer.Due)) {
    std::uint32_t behind = now - timer.Due;
    timer.Due += (behind / timer.Period + 1) * timer.Period;
  }
  Schedule(next);
  message = {next->first.first, WM_TIMER, next->first.second, 0};
  return true;
}

void WindowSystem::Dispatch(const QueuedMessage& message) {
  Deliver(message.Window, message.Msg, message.WParam, message.LParam);
}

void WindowSystem::ProcessMessages() {
  QueuedMessage message;
  while (GetNext(message)) Dispatch(message);
}

namespace {
// Elapsed time of one wait, summed in 64 bits from differences of the 32-bit tick count, so that
// neither the tick count's wrap nor a long wait overflows.
class WaitSpan {
 public:
  explicit WaitSpan(const Clock& clock) : FClock(clock), FLast(clock.Now()) {}
  std::uint64_t Spent() {
    std::uint32_t now = FClock.Now();
    FSpent += static_cast<std::uint32_t>(now - FLast);
    FLast = now;
    return FSpent;
  }
  // Elapsed time at which a tick count falls (it may lie before the present).
  std::int64_t SpentAt(std::uint32_t tick) {
    std::uint64_t spent = Spent();
    return static_cast<std::int64_t>(spent) + static_cast<std::int32_t>(tick - FLast);
  }
  void Credit(std::uint64_t ms) { FSpent += ms; }

 private:
  const Clock& FClock;
  std::uint32_t FLast;
  std::uint64_t FSpent = 0;
};
}  // namespace

void WindowSystem::Wait(std::uint32_t ms) {
  WaitSpan span(*FClock);
  // Handles the posted messages and the ticks of timers due by now, and no later than ms.
  auto handleDue = [&] {
    QueuedMessage message;
    for (;;) {
      if (FQueue.empty()) {
        std::uint32_t due = 0;
        if (!NextTimerDue(due)) return;
        std::int64_t at = span.SpentAt(due);
        if (at > static_cast<std::int64_t>(span.Spent()) || at > static_cast<std::int64_t>(ms)) return;
      }
      if (!GetNext(message)) return;
      Dispatch(message);
    }
  };
  handleDue();
  while (span.Spent() < ms) {
    std::uint64_t step = ms - span.Spent();
    std::uint32_t due = 0;
    if (NextTimerDue(due)) {
      // A timer that is due already and was not handled would hold the clock forever; step on.
      std::int64_t until = span.SpentAt(due) - static_cast<std::int64_t>(span.Spent());
      step = std::min<std::uint64_t>(step, static_cast<std::uint64_t>(std::max<std::int64_t>(until, 1)));
    }
    std::uint64_t before = span.Spent();
    FClock->Sleep(static_cast<std::uint32_t>(step));
    // A clock that did not move at all is taken to have slept the step.
    if (span.Spent() == before) span.Credit(step);
    handleDue();
  }
}

void WindowSystem::SetExceptionHandler(std::function<void(std::exception_ptr)> handler) {
  FExceptionHandler = std::move(handler);
}

void WindowSystem::HandleException(std::exception_ptr error) {
  if (FExceptionHandler) {
    try {
      FExceptionHandler(error);
    } catch (...) {
      // The handler of last resort lets nothing out.
    }
  }
}

UINT WindowSystem::SetTimer(HWND window, UINT id, UINT elapse) {
  Window* w = window == 0 ? nullptr : Find(window);
  if (!w) return 0;
  if (elapse == 0) elapse = 1;
  const std::uint32_t due = TickCount() + elapse;
  const auto [it, made] = FTimers.try_emplace({window, id});
  if (made) ++w->Timers;
  else Unschedule(it->second);
  it->second = {elapse, due, ++FTimerOrder};
  Schedule(it);
  return id == 0 ? 1 : id;
}

BOOL WindowSystem::KillTimer(HWND window, UINT id) {
  Window* w = window == 0 ? nullptr : Find(window);
  if (!w || w->Timers == 0) return FALSE;
  const auto it = FTimers.find({window, id});
  if (it == FTimers.end()) return FALSE;
  Unschedule(it->second);
  FTimers.erase(it);
  --w->Timers;
  return TRUE;
}

void WindowSystem::Unschedule(const Timer& timer) { FDue.erase({timer.Due, timer.Order, {}}); }

void WindowSystem::Schedule(TimerTable::iterator timer) {
  FDue.insert({timer->second.Due, timer->second.Order, timer});
}

bool WindowSystem::NextTimerDue(std::uint32_t& due) const {
  if (FDue.empty()) return false;
  // The earliest across the wrap: the first in the due order from the present less half the ring.
  auto first = FDue.lower_bound({TickCount() + HalfRing, 0, {}});
  if (first == FDue.end()) first = FDue.begin();
  due = first->Due;
  return true;
}

bool WindowSystem::HasTimer(HWND window, UINT id) const {
  const Window* w = window == 0 ? nullptr : Find(window);
  return w && w->Timers > 0 && FTimers.contains({window, id});
}

void WindowSystem::SetClock(std::unique_ptr<Clock> clock) {
  if (clock) FClock = std::move(clock);
}

void WindowSystem::UpdateWindow(HWND window) {
  ++FUpdateCount;
  if (FPaintHook && IsWindow(window)) FPaintHook(window);
  FClock->Advance(FFrameTime);
}

HWND WindowSystem::WindowFromPoint(TPoint screen) const {
  auto contains = [](const TRect& r, TPoint p) {
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
  };
  HWND found = 0;
  HWND parent = 0;
  for (;;) {
    const auto& children = ChildrenOf(parent);
    HWND hit = 0;
    for (auto it = children.rbegin(); it != children.rend() && !hit; ++it)
      if ((StyleOf(*it) & WS_VISIBLE) && contains(ScreenRect(*it), screen)) hit = *it;
    if (!hit) return found;
    found = hit;
    TPoint origin = ClientOrigin(hit);
    TRect client = ClientRect(hit);
    if (!contains(Rect(origin.X, origin.Y, AddInt(origin.X, client.Right), AddInt(origin.Y, client.Bottom)), screen))
      return found;
    parent = hit;
  }
}

void WindowSystem::SetCapture(HWND window) {
  if (!IsWindow(window)) window = 0;
  HWND previous = FCapture;
  FCapture = window;
  if (previous != 0 && previous != window) Send(previous, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(window));
}

void WindowSystem::ReleaseCapture() { SetCapture(0); }

bool WindowSystem::MouseInput(UINT msg, WPARAM keys, TPoint screen) {
  FCursor = screen;
  HWND window = FCapture != 0 ? FCapture : WindowFromPoint(screen);
  WindowTarget* target = Target(window);
  if (!target) return false;
  TPoint origin = ClientOrigin(window);
  try {
    target->HandleMouseInput(window, msg, keys,
                             MakeMouseLParam(SubInt(screen.X, origin.X), SubInt(screen.Y, origin.Y)));
  } catch (...) {
    HandleException(std::current_exception());
  }
  return true;
}
