#include "platform/designer/virtual_time.h"

#include "platform/controls/application.h"
#include "platform/system/window_system.h"

void IdleMessages() { Application().ProcessMessages(); }

void WaitMessages(std::uint32_t ms) { WindowSystem::Current().Wait(ms); }
