#include "platform/classes/value_filer.h"

#include "platform/classes/exceptions.h"

TValueReader::TValueReader(const TFormValue& value, std::string where) : FRoot(value), FWhere(std::move(where)) {}

void TValueReader::Fail(const char* expected) const {
  throw EReadError("Invalid property value of " + FWhere + ": expected " + expected);
}

const TFormValue& TValueReader::Next(const char* expected) {
  if (FStack.empty()) {
    if (FRootTaken) Fail(expected);
    FRootTaken = true;
    return FRoot;
  }
  Level& top = FStack.back();
  if (top.Index >= top.List->Items.size()) Fail(expected);
  return top.List->Items[top.Index++];
}

void TValueReader::ReadListBegin() {
  const TFormValue& v = Next("a list");
  if (v.Type != vaList) Fail("a list");
  FStack.push_back({&v, 0});
}

bool TValueReader::EndOfList() {
  if (FStack.empty()) return true;
  return FStack.back().Index >= FStack.back().List->Items.size();
}

void TValueReader::ReadListEnd() {
  if (FStack.empty() || !EndOfList()) Fail("the end of the list");
  FStack.pop_back();
}

std::string TValueReader::ReadString() {
  const TFormValue& v = Next("a string");
  if (!IsStringType(v.Type)) Fail("a string");
  return v.Text;
}

std::int64_t TValueReader::ReadInteger() {
  const TFormValue& v = Next("an integer");
  if (!IsIntegerType(v.Type)) Fail("an integer");
  return v.Integer;
}

bool TValueReader::ReadBoolean() {
  const TFormValue& v = Next("a boolean");
  if (v.Type != vaTrue && v.Type != vaFalse) Fail("a boolean");
  return v.Type == vaTrue;
}

std::string TValueReader::ReadIdent() {
  const TFormValue& v = Next("an identifier");
  switch (v.Type) {
    case vaIdent: return v.Text;
    case vaTrue: return "True";
    case vaFalse: return "False";
    case vaNil: return "nil";
    default: Fail("an identifier");
  }
}

bool TValueReader::Finished() const { return FRootTaken && FStack.empty(); }

void TValueWriter::Put(TFormValue value) {
  if (FStack.empty()) {
    FResult = std::move(value);
    FHasResult = true;
  } else {
    FStack.back().Items.push_back(std::move(value));
  }
}

void TValueWriter::WriteListBegin() { FStack.push_back(TFormValue::FromList({})); }

void TValueWriter::WriteListEnd() {
  if (FStack.empty()) throw EWriteError("A list ends that was not begun");
  TFormValue list = std::move(FStack.back());
  FStack.pop_back();
  Put(std::move(list));
}

void TValueWriter::WriteString(const std::string& value) { Put(TFormValue::FromString(value)); }
void TValueWriter::WriteInteger(std::int64_t value) { Put(TFormValue::FromInteger(value)); }
void TValueWriter::WriteBoolean(bool value) { Put(TFormValue::FromBoolean(value)); }
void TValueWriter::WriteIdent(const std::string& value) { Put(TFormValue::FromIdent(value)); }

TFormValue TValueWriter::Result() const {
  if (!FStack.empty()) return FStack.front();
  return FHasResult ? FResult : TFormValue{};
}
