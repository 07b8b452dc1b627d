#pragma once
// Letting time pass in a headless session, through the window system's message pump.

#include <cstdint>

// Handles every waiting message, due timers included, with the clock standing still.
void IdleMessages();
// Lets ms milliseconds pass (see WindowSystem::Wait): each due timer ticks in turn, and the time
// the handlers spend themselves counts towards ms.
void WaitMessages(std::uint32_t ms);
