#include "platform/designer/virtual_time.h"

#include <algorithm>

#include "platform/controls/application.h"
#include "platform/system/window_system.h"

void IdleMessages() { Application().ProcessMessages(); }

namespace {
// Elapsed time of one wait, summed in 64 bits from differences of the 32-bit tick count, so that
// neither the tick count's wrap nor a long wait overflows.
class WaitClock {
 public:
  explicit WaitClock(WindowSystem& ws) : FSystem(ws), FLast(ws.TickCount()) {}
  std::uint64_t Spent() {
    std::uint32_t now = FSystem.TickCount();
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
  WindowSystem& FSystem;
  std::uint32_t FLast;
  std::uint64_t FSpent = 0;
};

// Handles the posted messages and the ticks of timers due no later than limit.
void HandleMessagesUpTo(WindowSystem& ws, WaitClock& clock, std::uint64_t limit) {
  QueuedMessage message;
  for (;;) {
    if (ws.Queue().empty()) {
      std::uint32_t due = 0;
      if (!ws.NextTimerDue(due)) return;
      std::int64_t at = clock.SpentAt(due);
      if (at > static_cast<std::int64_t>(clock.Spent()) || at > static_cast<std::int64_t>(limit)) return;
    }
    if (!ws.GetNext(message)) return;
    ws.Dispatch(message);
  }
}
}  // namespace

void WaitMessages(std::uint32_t ms) {
  WindowSystem& ws = WindowSystem::Current();
  WaitClock clock(ws);
  HandleMessagesUpTo(ws, clock, ms);
  while (clock.Spent() < ms) {
    std::uint64_t step = ms - clock.Spent();
    std::uint32_t due = 0;
    if (ws.NextTimerDue(due)) {
      // A timer that is due already and was not handled would hold the clock forever; step on.
      std::int64_t until = clock.SpentAt(due) - static_cast<std::int64_t>(clock.Spent());
      step = std::min<std::uint64_t>(step, static_cast<std::uint64_t>(std::max<std::int64_t>(until, 1)));
    }
    std::uint64_t before = clock.Spent();
    ws.GetClock().Advance(static_cast<std::uint32_t>(step));
    // A clock that does not move on request (a real one) is let run on its own.
    if (clock.Spent() == before) clock.Credit(step);
    HandleMessagesUpTo(ws, clock, ms);
  }
}
