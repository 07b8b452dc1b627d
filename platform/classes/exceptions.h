#pragma once
// The platform's exception classes. Every exception a handler lets out ends in Application's
// handler, which shows its message; EAbort is the silent one.

#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }
  // The exception's class name as the error box and the transcript show it.
  virtual const char* ClassName() const { return "Exception"; }

 private:
  std::string FMessage;
};

#define TROVIX_EXCEPTION_CLASS(Name, Base)                   \
  class Name : public Base {                                 \
   public:                                                   \
    using Base::Base;                                        \
    const char* ClassName() const override { return #Name; } \
  };

TROVIX_EXCEPTION_CLASS(EAbort, Exception)
TROVIX_EXCEPTION_CLASS(EListError, Exception)
TROVIX_EXCEPTION_CLASS(EComponentError, Exception)
TROVIX_EXCEPTION_CLASS(EReadError, Exception)
TROVIX_EXCEPTION_CLASS(EWriteError, Exception)
TROVIX_EXCEPTION_CLASS(EConvertError, Exception)
TROVIX_EXCEPTION_CLASS(EInvalidOperation, Exception)
TROVIX_EXCEPTION_CLASS(EClassNotFound, EReadError)

#undef TROVIX_EXCEPTION_CLASS

// Ends the current operation silently: the handler shows nothing for EAbort.
[[noreturn]] void Abort();
