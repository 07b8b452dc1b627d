#include "platform/classes/shared_text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(SharedText, EqualBytesAreOneTextAndOthersAreNot) {
  const struct {
    const char* A;
    const char* B;
    bool Same;
  } cases[] = {
      {"Tahoma", "Tahoma", true}, {"Tahoma", "tahoma", false}, {"", "", true}, {"Tahoma", "Tahoma ", false},
      {"", "x", false},
  };
  for (const auto& c : cases) {
    TSharedText a(c.A), b(c.B);
    EXPECT_EQ(a == b, c.Same) << c.A << " / " << c.B;
    EXPECT_EQ(a.Text(), c.A);
    EXPECT_EQ(b.Text(), c.B);
  }
  EXPECT_EQ(TSharedText().Text(), "");
  EXPECT_TRUE(TSharedText() == TSharedText(""));
}

TEST(SharedText, CopiesMovesAndAssignmentsKeepTheTextWhileAnyHolderHasIt) {
  std::string bytes = "Courier New";
  TSharedText first(bytes);
  bytes = "changed";  // the text is the shared text's own
  TSharedText copy = first;
  TSharedText moved = std::move(first);
  EXPECT_EQ(first.Text(), "");  // NOLINT(bugprone-use-after-move): a moved-from text is empty
  EXPECT_EQ(moved.Text(), "Courier New");
  moved = TSharedText("Arial");
  EXPECT_EQ(copy.Text(), "Courier New");
  copy = moved;
  EXPECT_TRUE(copy == moved);
  // Every holder of the first text has let go; made anew it is the same bytes.
  EXPECT_EQ(TSharedText("Courier New").Text(), "Courier New");
}

// Threads that make, copy and drop the same few texts meet in the pool; none reads a text freed.
TEST(SharedText, HoldersInManyThreadsShareThePool) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 2000; ++i) {
        TSharedText a("name" + std::to_string((i + t) % 3));
        TSharedText b = a;
        a = TSharedText("name" + std::to_string(i % 3));
        ASSERT_EQ(b.Text(), "name" + std::to_string((i + t) % 3));
      }
    });
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
