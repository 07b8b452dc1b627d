#pragma once
// TPersistent and the filer interface that DefineProperties talks to. The concrete reader and
// writer of form files derive from TReader and TWriter.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/classes/class_info.h"

class TReader;
class TWriter;

class TFiler : public TObject {
  TROVIX_CLASS_INFO
 public:
  using TReaderProc = std::function<void(TReader&)>;
  using TWriterProc = std::function<void(TWriter&)>;
  // Declares a property that the object streams itself. A reader calls read when the stream holds
  // the property; a writer calls write when hasData is true.
  virtual void DefineProperty(const std::string& name, TReaderProc read, TWriterProc write, bool hasData) = 0;
  // Writing a component that comes from an ancestor form: the integer that the ancestor's stream
  // held for a property it streams itself, so that hasData can say whether the value differs.
  virtual std::optional<std::int64_t> AncestorInteger(const std::string& name) const { return std::nullopt; }
};

class TReader : public TFiler {
  TROVIX_CLASS_INFO
 public:
  virtual void ReadListBegin() = 0;
  virtual bool EndOfList() = 0;
  virtual void ReadListEnd() = 0;
  // Reads a string of any string kind; anything else is a read error.
  virtual std::string ReadString() = 0;
  virtual std::int64_t ReadInteger() = 0;
  virtual bool ReadBoolean() = 0;
  virtual std::string ReadIdent() = 0;
};

class TWriter : public TFiler {
  TROVIX_CLASS_INFO
 public:
  virtual void WriteListBegin() = 0;
  virtual void WriteListEnd() = 0;
  // Writes the text as the narrowest string kind that holds it exactly.
  virtual void WriteString(const std::string& value) = 0;
  virtual void WriteInteger(std::int64_t value) = 0;
  virtual void WriteBoolean(bool value) = 0;
  virtual void WriteIdent(const std::string& value) = 0;
};

class TPersistent : public TObject {
  TROVIX_CLASS_INFO
 public:
  // Declares the properties that the object streams itself, beyond its published ones.
  virtual void DefineProperties(TFiler& filer) {}
};
