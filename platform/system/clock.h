#pragma once
// The clock behind GetTickCount. Headless, time is virtual: it starts at 0 and moves only when a
// session or a test lets it, and by the frame time at every repaint. Nothing above this layer
// knows which clock runs.

#include <cstdint>

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint32_t Now() const = 0;
  // Time that work took (the frame time of a repaint): a virtual clock moves on by it; a real
  // clock, where that time passed already, ignores it.
  virtual void Advance(std::uint32_t ms) = 0;
  // Waits, with nothing to do, for at most ms: a virtual clock moves on by ms; a real clock
  // sleeps, and may wake earlier. The message pump reads Now afterwards to see how long it was.
  virtual void Sleep(std::uint32_t ms) = 0;
};

class VirtualClock final : public Clock {
 public:
  std::uint32_t Now() const override { return FNow; }
  void Advance(std::uint32_t ms) override { FNow += ms; }  // wraps as the real tick count does
  void Sleep(std::uint32_t ms) override { Advance(ms); }
  void Set(std::uint32_t now) { FNow = now; }

 private:
  std::uint32_t FNow = 0;
};
