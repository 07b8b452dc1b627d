#pragma once
// The wall clock behind GetTickCount while the designer serves a person: milliseconds of the
// system's steady clock, counted on from where the clock it replaces stood.

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/system/clock.h"

class RealClock final : public Clock {
 public:
  explicit RealClock(std::uint32_t start = 0) : FStart(start), FOrigin(std::chrono::steady_clock::now()) {}
  std::uint32_t Now() const override {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FOrigin);
    return FStart + static_cast<std::uint32_t>(elapsed.count());
  }
  // Real time passes by itself.
  void Advance(std::uint32_t) override {}
  void Sleep(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

 private:
  std::uint32_t FStart;
  std::chrono::steady_clock::time_point FOrigin;
};
