#include "platform/controls/application.h"

#include "platform/classes/exceptions.h"
#include "platform/controls/dialogs.h"
#include "platform/system/platform_context.h"
#include "platform/system/window_system.h"

TApplication::TApplication() = default;

void TApplication::ProcessMessages() { WindowSystem::Current().ProcessMessages(); }

void TApplication::HandleException(std::exception_ptr error) {
  std::string cls = "Exception", text;
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    return;
  } catch (const Exception& e) {
    cls = e.ClassName();
    text = e.Message();
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "Unknown exception";
  }
  ++FExceptionCount;
  if (OnException) OnException(cls, text);
  DialogService::Current().ShowException(cls, text);
}

namespace {
struct ApplicationPart {
  TApplication App;
  bool Connected = false;
};
}  // namespace

TApplication& Application() {
  ApplicationPart& part = PlatformContext::Current().Get<ApplicationPart>();
  if (!part.Connected) {
    part.Connected = true;
    ConnectApplication();
  }
  return part.App;
}

void ConnectApplication() {
  WindowSystem::Current().SetExceptionHandler([](std::exception_ptr e) { Application().HandleException(e); });
}
