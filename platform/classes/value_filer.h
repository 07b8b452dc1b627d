#pragma once
// TReader and TWriter over one property value of a form-file tree: what a component's
// DefineProperties procedures read and write.

#include <string>
#include <vector>

#include "platform/classes/form_value.h"
#include "platform/classes/persistent.h"

// Reads a value in stream order, as a reader of the byte stream would.
class TValueReader final : public TReader {
 public:
  // where names the property in error messages.
  TValueReader(const TFormValue& value, std::string where);
  void DefineProperty(const std::string&, TReaderProc, TWriterProc, bool) override {}
  void ReadListBegin() override;
  bool EndOfList() override;
  void ReadListEnd() override;
  std::string ReadString() override;
  std::int64_t ReadInteger() override;
  bool ReadBoolean() override;
  std::string ReadIdent() override;
  // Whether the whole value has been read.
  bool Finished() const;

 private:
  const TFormValue& Next(const char* expected);
  [[noreturn]] void Fail(const char* expected) const;
  struct Level {
    const TFormValue* List;
    std::size_t Index;
  };
  const TFormValue& FRoot;
  bool FRootTaken = false;
  std::vector<Level> FStack;
  std::string FWhere;
};

// Builds one value from the writes.
class TValueWriter final : public TWriter {
 public:
  void DefineProperty(const std::string&, TReaderProc, TWriterProc, bool) override {}
  void WriteListBegin() override;
  void WriteListEnd() override;
  void WriteString(const std::string& value) override;
  void WriteInteger(std::int64_t value) override;
  void WriteBoolean(bool value) override;
  void WriteIdent(const std::string& value) override;
  // The value written; an unfinished list counts as written up to where it stands.
  TFormValue Result() const;

 private:
  void Put(TFormValue value);
  std::vector<TFormValue> FStack;  // open lists
  TFormValue FResult;
  bool FHasResult = false;
};
