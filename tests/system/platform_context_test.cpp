#include "platform/system/platform_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/gdi.h"
#include "platform/system/modules.h"
#include "platform/system/win_api.h"

namespace {

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// A part that says when it goes and, going, asks for a part made after it.
struct Later {
  int Value = 0;
  ~Later() { Log().push_back("later " + std::to_string(Value)); }
};
struct Earlier {
  int Value = 0;
  ~Earlier() {
    Log().push_back("earlier " + std::to_string(Value));
    PlatformContext::Current().Get<Later>().Value = 99;
  }
};

int unitsHeld = 0;

TEST(PlatformContext, ANewContextStartsCleanAndTheOuterOneComesBack) {
  PlatformContext outer;
  HWND window = WindowSystem::Current().CreateWindowHandle("TOuter", 0, {}, nullptr);
  HINSTANCE module = LoadModule("outer");
  HBITMAP bitmap = CreateBitmapFromImage(BitmapImage{});
  {
    PlatformContext inner;
    EXPECT_EQ(&PlatformContext::Current(), &inner);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(LibModuleList(), nullptr);
    EXPECT_EQ(LiveGdiObjectCount(), 0);
    EXPECT_NE(LoadModule("inner"), module) << "instances are never reused";
    EXPECT_NE(CreateBitmapFromImage(BitmapImage{}), bitmap) << "handles are never reused";
  }
  EXPECT_EQ(&PlatformContext::Current(), &outer);
  EXPECT_TRUE(IsWindow(window));
  ASSERT_NE(LibModuleList(), nullptr);
  EXPECT_EQ(LibModuleList()->Name, "outer");
  EXPECT_EQ(LibModuleList()->Next, nullptr);
  EXPECT_EQ(LiveGdiObjectCount(), 1);
}

TEST(PlatformContext, PartsGoTheLastMadeFirstAndAPartMadeWhileGoingGoesToo) {
  Log().clear();
  {
    PlatformContext context;
    context.Get<Earlier>().Value = 1;
    context.Get<Later>().Value = 2;
    EXPECT_EQ(&context.Get<Earlier>(), &context.Get<Earlier>());
  }
  EXPECT_EQ(Log(), (std::vector<std::string>{"later 2", "earlier 1", "later 99"}));
}

TEST(PlatformContext, TheProgramsUnitsAreHeldForTheLifeOfEveryContext) {
  static const bool added = (PlatformContext::AddProgramUnit({[] { ++unitsHeld; }, [] { --unitsHeld; }}), true);
  (void)added;
  int before = unitsHeld;  // the current context, if it lives, took the unit as it was added
  {
    PlatformContext first;
    EXPECT_EQ(unitsHeld, before + 1);
    {
      PlatformContext second;
      EXPECT_EQ(unitsHeld, before + 2);
    }
    EXPECT_EQ(unitsHeld, before + 1);
  }
  EXPECT_EQ(unitsHeld, before);
}

}  // namespace
