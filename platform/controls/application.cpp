#include "platform/controls/application.h"

#include "platform/classes/exceptions.h"
#include "platform/controls/dialogs.h"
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

TApplication& Application() {
  static TApplication app;
  static const bool connected = (ConnectApplication(), true);
  (void)connected;
  return app;
}

void ConnectApplication() {
  WindowSystem::Current().SetExceptionHandler([](std::exception_ptr e) { Application().HandleException(e); });
}
