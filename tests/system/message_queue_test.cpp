#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/system/platform_context.h"
#include "platform/system/win_api.h"

namespace {

// Records every message it receives as "window:msg:wparam" and can run code on a message.
class Recorder : public WindowTarget {
 public:
  explicit Recorder(std::vector<std::string>& log) : FLog(log) {}
  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) override {
    FLog.push_back(std::to_string(window) + ":" + std::to_string(msg) + ":" + std::to_string(wparam));
    if (OnMessage) OnMessage(window, msg, wparam);
    return static_cast<LRESULT>(msg) + 1000;
  }
  std::function<void(HWND, UINT, WPARAM)> OnMessage;

 private:
  std::vector<std::string>& FLog;
};

constexpr UINT CM_COLLECT = 46966;
constexpr UINT CM_AUTOHIDE = 46967;

class Messages : public ::testing::Test {
 protected:
  PlatformContext Context;  // made first and gone last: every test starts clean
  void SetUp() override {
    target = std::make_unique<Recorder>(log);
    w = ws().CreateWindowHandle("TTrovebar", 0, {}, target.get());
  }
  WindowSystem& ws() { return WindowSystem::Current(); }
  std::string Entry(UINT msg, WPARAM wparam = 0) const {
    return std::to_string(w) + ":" + std::to_string(msg) + ":" + std::to_string(wparam);
  }
  std::vector<std::string> log;
  std::unique_ptr<Recorder> target;
  HWND w = 0;
};

TEST_F(Messages, PostQueuesAndSendDispatchesAtOnce) {
  ASSERT_TRUE(PostMessageA(w, CM_COLLECT, 1, 0));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(ws().Queue().size(), 1u);
  EXPECT_EQ(SendMessageA(w, CM_AUTOHIDE, 0, 0), static_cast<LRESULT>(CM_AUTOHIDE) + 1000);
  EXPECT_EQ(log, (std::vector<std::string>{Entry(CM_AUTOHIDE)}));
  PostMessageA(w, CM_COLLECT, 2, 0);
  ws().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{Entry(CM_AUTOHIDE), Entry(CM_COLLECT, 1), Entry(CM_COLLECT, 2)}));
  EXPECT_TRUE(ws().Queue().empty());
}

TEST_F(Messages, MessagesPostedWhileDrainingAreHandledInTheSameDrain) {
  target->OnMessage = [&](HWND, UINT msg, WPARAM wparam) {
    if (msg == CM_COLLECT && wparam < 3) PostMessageA(w, CM_COLLECT, wparam + 1, 0);
  };
  PostMessageA(w, CM_COLLECT, 1, 0);
  ws().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{Entry(CM_COLLECT, 1), Entry(CM_COLLECT, 2), Entry(CM_COLLECT, 3)}));
}

TEST_F(Messages, MessagesAndTimersOfADestroyedWindowAreDropped) {
  PostMessageA(w, CM_COLLECT, 0, 0);
  SetTimer(w, 1, 10, nullptr);
  ws().DestroyWindowHandle(w);
  EXPECT_EQ(log, (std::vector<std::string>{Entry(WM_DESTROY)}));
  ws().GetClock().Advance(100);
  ws().ProcessMessages();
  EXPECT_EQ(log.size(), 1u) << "nothing reaches a destroyed window";
  EXPECT_FALSE(PostMessageA(w, CM_COLLECT, 0, 0));
  EXPECT_EQ(SendMessageA(w, CM_AUTOHIDE, 0, 0), 0);
  EXPECT_FALSE(ws().HasTimer(w, 1));
  EXPECT_EQ(SetTimer(w, 1, 10, nullptr), 0u);
}

TEST_F(Messages, ADestroyedWindowTakesAllItsTimersAndNoOtherWindowsOnes) {
  HWND other = ws().CreateWindowHandle("TTrovebar", 0, {}, target.get());
  HWND bare = ws().CreateWindowHandle("TContainer", 0, {}, nullptr);
  SetTimer(other, 1, 50, nullptr);
  for (UINT id : {1u, 2u, 3u}) SetTimer(w, id, 5, nullptr);
  SetTimer(w, 2, 7, nullptr);  // restarted, still one timer
  EXPECT_TRUE(KillTimer(w, 3));
  EXPECT_FALSE(KillTimer(w, 3)) << "killed once";
  EXPECT_FALSE(KillTimer(bare, 1)) << "a window without timers";
  ws().DestroyWindowHandle(bare);
  EXPECT_TRUE(ws().HasTimer(w, 2));
  ws().DestroyWindowHandle(w);
  std::uint32_t due = 0;
  ASSERT_TRUE(ws().NextTimerDue(due));
  EXPECT_EQ(due, ws().TickCount() + 50) << "only the other window's timer is left";
  EXPECT_TRUE(ws().HasTimer(other, 1));
  EXPECT_TRUE(KillTimer(other, 1));
  EXPECT_FALSE(ws().NextTimerDue(due));
}

TEST_F(Messages, AnEscapingExceptionGoesToTheHandlerWhetherSentOrPosted) {
  std::vector<std::string> caught;
  ws().SetExceptionHandler([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      caught.push_back(x.what());
    }
  });
  target->OnMessage = [](HWND, UINT msg, WPARAM wparam) {
    if (wparam == 1) throw std::runtime_error("boom " + std::to_string(msg));
  };
  EXPECT_EQ(SendMessageA(w, CM_AUTOHIDE, 1, 0), 0);
  PostMessageA(w, CM_COLLECT, 1, 0);
  PostMessageA(w, CM_COLLECT, 2, 0);
  ws().ProcessMessages();
  EXPECT_EQ(caught, (std::vector<std::string>{"boom 46967", "boom 46966"}));
  EXPECT_EQ(log.back(), Entry(CM_COLLECT, 2)) << "the loop goes on after a failing handler";
}

TEST_F(Messages, TimerMessagesWaitForPostedMessagesAndStayOnePerTimer) {
  SetTimer(w, 1, 10, nullptr);
  ws().GetClock().Advance(35);  // three periods have passed
  PostMessageA(w, CM_COLLECT, 0, 0);
  ws().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{Entry(CM_COLLECT), Entry(WM_TIMER, 1)}))
      << "posted first, then one WM_TIMER however many periods passed";
  log.clear();
  ws().GetClock().Advance(4);  // 39: the next due time is 40, not caught up at 20 and 30
  ws().ProcessMessages();
  EXPECT_TRUE(log.empty());
  ws().GetClock().Advance(1);
  ws().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{Entry(WM_TIMER, 1)}));
}

TEST_F(Messages, PeriodicTimerKeepsItsPhaseFromTheLastDueTime) {
  SetTimer(w, 1, 200, nullptr);
  std::vector<std::uint32_t> fired;
  target->OnMessage = [&](HWND, UINT msg, WPARAM) {
    if (msg == WM_TIMER) fired.push_back(GetTickCount());
  };
  // A handler that keeps the thread busy does not move later ticks.
  for (std::uint32_t at : {200u, 250u, 400u, 650u, 800u}) {
    ws().GetClock().Advance(at - GetTickCount());
    ws().ProcessMessages();
  }
  EXPECT_EQ(fired, (std::vector<std::uint32_t>{200, 400, 650, 800}));
  std::uint32_t due = 0;
  ASSERT_TRUE(ws().NextTimerDue(due));
  EXPECT_EQ(due, 1000u);
}

TEST_F(Messages, TimersDueTogetherFireInTheOrderTheyWereSetAndRestartReplaces) {
  SetTimer(w, 2, 30, nullptr);
  SetTimer(w, 1, 10, nullptr);
  SetTimer(w, 3, 30, nullptr);
  SetTimer(w, 1, 30, nullptr);  // replaced: now due at 30 and set last
  ws().GetClock().Advance(30);
  ws().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{Entry(WM_TIMER, 2), Entry(WM_TIMER, 3), Entry(WM_TIMER, 1)}));
  EXPECT_TRUE(KillTimer(w, 3));
  EXPECT_FALSE(KillTimer(w, 3));
  log.clear();
  ws().GetClock().Advance(30);
  ws().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{Entry(WM_TIMER, 2), Entry(WM_TIMER, 1)}));
}

TEST_F(Messages, TimersFireAsAWalkOverThemAllFindsThemAcrossTheWrapOfTheTickCount) {
  // Against a plain list of the timers, walked whole for each answer: timers set, restarted,
  // killed and taken with their windows, periods up to more than half the ring, the clock passing
  // the wrap.
  struct Model {
    HWND Window;
    UINT Id;
    std::uint32_t Period, Due;
    std::uint64_t Order;
  };
  std::vector<Model> model;
  std::uint64_t order = 0;
  auto due = [&](std::uint32_t now) -> std::optional<std::uint32_t> {
    std::optional<std::uint32_t> best;
    for (const Model& t : model)
      if (!best || static_cast<std::int32_t>(t.Due - now) < static_cast<std::int32_t>(*best - now)) best = t.Due;
    return best;
  };
  auto reached = [](std::uint32_t now, std::uint32_t at) { return static_cast<std::int32_t>(now - at) >= 0; };
  auto next = [&](std::uint32_t now) -> std::string {
    Model* first = nullptr;
    for (Model& t : model)
      if (reached(now, t.Due) && (!first || static_cast<std::int32_t>(t.Due - first->Due) < 0 ||
                                  (t.Due == first->Due && t.Order < first->Order)))
        first = &t;
    if (!first) return "";
    first->Due += first->Period;
    if (reached(now, first->Due)) first->Due += ((now - first->Due) / first->Period + 1) * first->Period;
    return std::to_string(first->Window) + ":" + std::to_string(first->Id);
  };
  static_cast<VirtualClock&>(ws().GetClock()).Set(0xFFFFF000u);
  std::vector<HWND> windows;
  for (int i = 0; i < 4; ++i) windows.push_back(ws().CreateWindowHandle("T", 0, {}, nullptr));
  std::mt19937 random(7);
  auto below = [&](std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random); };
  const std::uint32_t periods[] = {1, 7, 200, 1000, 0x7FFFFFFFu, 0x80000000u, 0x90000000u};
  for (int step = 0; step < 4000; ++step) {
    const std::uint32_t now = GetTickCount();
    const HWND window = windows[below(4)];
    const UINT id = below(4);
    auto own = [&](const Model& t) { return t.Window == window && t.Id == id; };
    switch (below(6)) {
      case 0:
      case 1: {
        const std::uint32_t period = periods[below(step % 5 == 0 ? 7 : 4)];
        SetTimer(window, id, period, nullptr);
        std::erase_if(model, own);
        model.push_back({window, id, period, now + period, ++order});
        break;
      }
      case 2: EXPECT_EQ(KillTimer(window, id) != 0, std::erase_if(model, own) == 1) << "step " << step; break;
      case 3:
        if (below(20) == 0) {
          ws().DestroyWindowHandle(window);
          std::erase_if(model, [&](const Model& t) { return t.Window == window; });
          *std::find(windows.begin(), windows.end(), window) = ws().CreateWindowHandle("T", 0, {}, nullptr);
        }
        break;
      default: ws().GetClock().Advance(below(100) == 0 ? 0x7FFFFFF0u : below(300)); break;
    }
    std::uint32_t at = 0;
    const bool any = ws().NextTimerDue(at);
    ASSERT_EQ(any ? std::optional<std::uint32_t>(at) : std::nullopt, due(GetTickCount())) << "step " << step;
    QueuedMessage message;
    for (int i = 0; i < 5; ++i) {
      const std::string expected = next(GetTickCount());
      const bool got = ws().GetNext(message);
      ASSERT_EQ(got ? std::to_string(message.Window) + ":" + std::to_string(message.WParam) : "", expected)
          << "step " << step;
      if (!got) break;
    }
  }
}

TEST_F(Messages, ATimerKilledByAnEarlierTickDoesNotFire) {
  SetTimer(w, 2, 1, nullptr);
  SetTimer(w, 1, 1, nullptr);
  target->OnMessage = [&](HWND, UINT msg, WPARAM id) {
    if (msg == WM_TIMER && id == 2) KillTimer(w, 1);
  };
  ws().GetClock().Advance(5);
  ws().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{Entry(WM_TIMER, 2)}));
}

TEST_F(Messages, WaitStepsToEachDueTimerInTurn) {
  SetTimer(w, 2, 1, nullptr);
  SetTimer(w, 1, 200, nullptr);
  std::vector<std::string> ticks;
  target->OnMessage = [&](HWND, UINT msg, WPARAM id) {
    if (msg != WM_TIMER) return;
    ticks.push_back(std::to_string(id) + "@" + std::to_string(GetTickCount()));
    if (id == 2) KillTimer(w, 2);
  };
  ws().Wait(450);
  EXPECT_EQ(ticks, (std::vector<std::string>{"2@1", "1@200", "1@400"}));
  EXPECT_EQ(GetTickCount(), 450u);
}

TEST_F(Messages, AWaitOfTheLongestSpanTicksEveryPeriodOfIt) {
  SetTimer(w, 1, 1000, nullptr);
  std::uint32_t ticks = 0, last = 0;
  target->OnMessage = [&](HWND, UINT msg, WPARAM) {
    if (msg != WM_TIMER) return;
    ++ticks;
    last = GetTickCount();
  };
  ws().Wait(0xFFFFFFFFu);
  EXPECT_EQ(ticks, 4294967u);
  EXPECT_EQ(last, 4294967000u);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu);
}

// A clock as a real one behaves: work takes no time of its own making, and a sleep may end early.
class EarlyWakingClock final : public Clock {
 public:
  std::uint32_t Now() const override { return FNow; }
  void Advance(std::uint32_t) override {}
  void Sleep(std::uint32_t ms) override {
    FNow += std::min<std::uint32_t>(ms, 30);
    ++Sleeps;
  }
  int Sleeps = 0;

 private:
  std::uint32_t FNow = 0;
};

TEST_F(Messages, WaitRunsOnAnInjectedClockThatWakesEarly) {
  auto owned = std::make_unique<EarlyWakingClock>();
  EarlyWakingClock& clock = *owned;
  ws().SetClock(std::move(owned));
  ws().SetPaintHook([](HWND) {});
  SetTimer(w, 1, 40, nullptr);
  std::vector<std::string> ticks;
  target->OnMessage = [&](HWND window, UINT msg, WPARAM) {
    if (msg != WM_TIMER) return;
    ticks.push_back(std::to_string(GetTickCount()));
    UpdateWindow(window);  // the frame time is the clock's own affair
  };
  ws().Wait(100);
  EXPECT_EQ(ticks, (std::vector<std::string>{"40", "80"}));
  EXPECT_EQ(GetTickCount(), 100u);
  EXPECT_EQ(clock.Sleeps, 5);  // 30 + 10, 30 + 10, 20
}

TEST_F(Messages, UpdateWindowAdvancesTheClockByTheFrameTime) {
  EXPECT_EQ(GetTickCount(), 0u) << "the virtual clock starts at 0";
  std::vector<HWND> painted;
  ws().SetPaintHook([&](HWND h) { painted.push_back(h); });
  struct Case {
    std::uint32_t FrameTime, Expected;
  };
  const Case cases[] = {{16, 16}, {0, 1}, {1, 1}, {40, 40}};
  EXPECT_EQ(ws().FrameTime(), 16u) << "default frame time";
  for (const Case& k : cases) {
    if (k.FrameTime != 16) ws().SetFrameTime(k.FrameTime);
    std::uint32_t before = GetTickCount();
    UpdateWindow(w);
    EXPECT_EQ(GetTickCount() - before, k.Expected) << "frame time " << k.FrameTime;
  }
  std::uint32_t before = GetTickCount();
  EXPECT_FALSE(UpdateWindow(0xDEAD));
  EXPECT_EQ(GetTickCount() - before, 40u) << "time passes also when there is nothing to paint";
  EXPECT_EQ(painted, (std::vector<HWND>(4, w)));
}

TEST_F(Messages, TheTickCountWrapsWithoutBreakingTimers) {
  ws().GetClock().Advance(0xFFFFFFF0u);
  SetTimer(w, 1, 0x20, nullptr);
  ws().GetClock().Advance(0x1F);
  ws().ProcessMessages();
  EXPECT_TRUE(log.empty());
  ws().GetClock().Advance(1);
  ws().ProcessMessages();
  EXPECT_EQ(GetTickCount(), 0x10u);
  EXPECT_EQ(log, (std::vector<std::string>{Entry(WM_TIMER, 1)}));
}

}  // namespace
