#include <gtest/gtest.h>

#include <string>

#include "platform/classes/exceptions.h"
#include "platform/classes/format.h"

namespace {

TEST(Format, ArgumentsGoInAsPlainText) {
  struct Case {
    std::string Result, Expected;
  };
  const Case cases[] = {
      {Format("List index out of bounds (%d)", -1), "List index out of bounds (-1)"},
      {Format("%s has %d", std::string("Table1"), 3), "Table1 has 3"},
      {Format("'%s' is %s", "100%s", "%d"), "'100%s' is %d"},
      {Format("100%% of %s", "a\rb"), "100% of a\rb"},
      {Format("%d %d", 2147483647, -2147483647 - 1), "2147483647 -2147483648"},
      {Format("no directive"), "no directive"},
      {Format("%s", ""), ""},
  };
  for (const Case& k : cases) EXPECT_EQ(k.Result, k.Expected);
}

TEST(Format, AMismatchRaisesEConvertError) {
  EXPECT_THROW(Format("%d", "text"), EConvertError);
  EXPECT_THROW(Format("%s", 5), EConvertError);
  EXPECT_THROW(Format("%s %s", "one"), EConvertError);
  EXPECT_THROW(Format("trailing %"), EConvertError);
  EXPECT_THROW(Format("%x", 5), EConvertError);
}

TEST(Exceptions, AbortRaisesTheSilentOne) {
  try {
    Abort();
  } catch (const EAbort& e) {
    EXPECT_STREQ(e.ClassName(), "EAbort");
    return;
  }
  FAIL();
}

}  // namespace
