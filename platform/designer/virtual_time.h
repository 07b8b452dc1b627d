#pragma once
// Letting time pass in a headless session.

#include <cstdint>

// Handles every waiting message, due timers included, with the clock standing still.
void IdleMessages();
// Lets ms milliseconds pass: the clock steps to each due timer in turn, up to ms after the wait
// began, and the message loop handles each tick. Time the handlers spend themselves (the frame
// time of every repaint during a slide) counts towards ms, so a wait never ends later than the
// first loop pass that reaches ms.
void WaitMessages(std::uint32_t ms);
