#include <gtest/gtest.h>

#include <string>

#include "platform/controls/controls.h"

namespace {

TEST(ControlEvent, ACopySharesTheHandlerAndOutlivesTheOriginal) {
  int calls = 0;
  TControlEvent<TNotifyEvent> a, b;
  EXPECT_FALSE(a);
  a = [&calls](TObject*) { ++calls; };
  b = a;
  a = nullptr;
  EXPECT_FALSE(a);
  ASSERT_TRUE(b);
  b(nullptr);
  EXPECT_EQ(calls, 1);
  a = TNotifyEvent();  // an empty function is no handler
  EXPECT_FALSE(a);
  a = b;
  b = [](TObject*) {};
  a(nullptr);
  EXPECT_EQ(calls, 2);
}

// What a handler captured lives until it returns, even when it replaces its own event.
TEST(ControlEvent, AHandlerThatSetsItsOwnEventRunsToItsEnd) {
  std::string seen;
  TControlEvent<TNotifyEvent> event;
  event = [&event, &seen, text = std::string("a text too long to be kept inside the string itself")](TObject*) {
    event = nullptr;
    seen = text;
  };
  event(nullptr);
  EXPECT_EQ(seen, "a text too long to be kept inside the string itself");
  EXPECT_FALSE(event);
}

}  // namespace
