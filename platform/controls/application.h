#pragma once
// The application object: the message loop and the handler of exceptions that escape a handler
// (it shows the platform's error box; EAbort shows nothing).

#include <exception>
#include <functional>
#include <string>

class TApplication {
 public:
  TApplication();
  // Handles every waiting message, due timers included, then returns.
  void ProcessMessages();
  void HandleException(std::exception_ptr error);
  // Told of every exception that reached the handler, EAbort excepted (class name, message).
  std::function<void(const std::string&, const std::string&)> OnException;
  int ExceptionCount() const { return FExceptionCount; }

 private:
  int FExceptionCount = 0;
};

TApplication& Application();
// Installs Application's handler into the current window system (after a reset, say).
void ConnectApplication();
