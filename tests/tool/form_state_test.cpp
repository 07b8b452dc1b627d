// The state JSON of a designed form, built from the designer's own view of the form.

#include "tools/trovix/form_state.h"

#include <gtest/gtest.h>

#include "platform/designer/icon_windows.h"
#include "platform/system/window_system.h"
#include "tests/designer/session_fixture.h"

namespace {

using FormStateTest = SessionTest;

// The icons are the designer's: neither their captions nor another bare window of the same class
// and size on the form (one a package may make) are listed.
TEST_F(FormStateTest, IconsAreTheDesignersIconsAlone) {
  Designer->Drop(Class("TTable"), "Orders", TPoint{40, 50});
  Designer->Drop(Class("TTimer"), "Tick", TPoint{100, 50});
  WindowSystem& ws = WindowSystem::Current();
  const int size = IconWindows::IconSize;
  const HWND stray =
      ws.CreateWindowHandle("TContainer", Form->Handle(), Bounds(200, 10, size, size), nullptr, WS_CHILD | WS_VISIBLE);
  ASSERT_TRUE(ws.IsWindow(stray));
  EXPECT_EQ(FormState(*Form, Designer)["icons"], Json::parse(R"([{"component":"Orders","left":40,"top":50},
                                                                 {"component":"Tick","left":100,"top":50}])"));
}

}  // namespace
