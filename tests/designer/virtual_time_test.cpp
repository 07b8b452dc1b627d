#include "platform/designer/virtual_time.h"

#include "platform/system/platform_context.h"
#include "platform/system/win_api.h"
#include "session_fixture.h"

namespace {
// A bare window that logs the tick count of every timer tick and may spend frame time on each.
class TickLog : public WindowTarget {
 public:
  TickLog() { Window = WindowSystem::Current().CreateWindowHandle("TTickLog", 0, Bounds(0, 0, 10, 10), this); }
  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM) override {
    if (msg != WM_TIMER) return 0;
    Ticks.push_back({static_cast<UINT>(wparam), GetTickCount()});
    for (int i = 0; i < RepaintsPerTick; ++i) UpdateWindow(window);
    return 0;
  }
  HWND Window = 0;
  int RepaintsPerTick = 0;
  std::vector<std::pair<UINT, DWORD>> Ticks;
};

VirtualClock& TestClock() { return dynamic_cast<VirtualClock&>(WindowSystem::Current().GetClock()); }
}  // namespace

TEST(VirtualTime, WaitStepsToEachDueTimer) {
  struct Row {
    const char* Case;
    std::uint32_t Start;
    std::uint32_t Wait;
    std::uint32_t FrameTime;
    int Repaints;
    std::vector<std::pair<UINT, DWORD>> Ticks;  // timer 1 every 200 ms, timer 2 every 350 ms
    DWORD End;
  };
  const Row rows[] = {
      {"plain", 0, 1000, 16, 0, {{1, 200}, {2, 350}, {1, 400}, {1, 600}, {2, 700}, {1, 800}, {1, 1000}}, 1000},
      {"short", 0, 199, 16, 0, {}, 199},
      {"nothing", 0, 0, 16, 0, {}, 0},
      {"handlers spend time", 0, 700, 100, 1, {{1, 200}, {2, 350}, {1, 450}, {1, 600}, {2, 700}}, 800},
      {"across the wrap", 0xFFFFFF00u, 500, 16, 0, {{1, 0xFFFFFFC8u}, {2, 94}, {1, 144}}, 244},
  };
  for (const Row& r : rows) {
    PlatformContext context;
    TestClock().Set(r.Start);
    WindowSystem::Current().SetFrameTime(r.FrameTime);
    TickLog log;
    log.RepaintsPerTick = r.Repaints;
    SetTimer(log.Window, 1, 200, nullptr);
    SetTimer(log.Window, 2, 350, nullptr);
    WaitMessages(r.Wait);
    EXPECT_EQ(log.Ticks, r.Ticks) << r.Case;
    EXPECT_EQ(GetTickCount(), r.End) << r.Case;
  }
}

TEST(VirtualTime, IdleHandlesPostedMessagesWithTheClockStandingStill) {
  PlatformContext context;
  TickLog log;
  SetTimer(log.Window, 1, 10, nullptr);
  PostMessageA(log.Window, WM_USER, 0, 0);
  IdleMessages();
  EXPECT_TRUE(WindowSystem::Current().Queue().empty());
  EXPECT_TRUE(log.Ticks.empty());
  EXPECT_EQ(GetTickCount(), 0u);
}

TEST(VirtualTime, LongWaitWithoutTimersDoesNotOverflow) {
  PlatformContext context;
  TestClock().Set(5);
  WaitMessages(0xFFFFFFFFu);
  EXPECT_EQ(GetTickCount(), 4u);
}
