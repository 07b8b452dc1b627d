// The seeded design-session soak. A short run over a few seeds is part of the suite; a seed and a
// step count from the environment (TROVIX_SOAK_SEED, TROVIX_SOAK_STEPS) replay one session, as
// scripts/soak.sh does for long runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "tests/soak/soak_session.h"

namespace {

std::optional<long> FromEnvironment(const char* name) {
  const char* text = std::getenv(name);
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 0) throw std::invalid_argument(std::string(name) + " is not a number: " + text);
  return value;
}

TEST(SoakTest, CollectorsKeepTheirPromisesThroughARandomSession) {
  std::optional<long> seed = FromEnvironment("TROVIX_SOAK_SEED");
  int steps = static_cast<int>(FromEnvironment("TROVIX_SOAK_STEPS").value_or(300));
  if (seed) {
    EXPECT_EQ(RunSoak(static_cast<std::uint32_t>(*seed), steps), "");
    return;
  }
  for (std::uint32_t s : {1u, 2u, 3u}) EXPECT_EQ(RunSoak(s, steps), "") << "seed " << s;
}

}  // namespace
