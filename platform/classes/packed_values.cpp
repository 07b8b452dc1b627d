#include "platform/classes/packed_values.h"

#include <cstring>

#include "platform/classes/exceptions.h"

void TPackedValueWriter::NotAValue() { throw EWriteError("Only values can be packed, not objects"); }

void TPackedValueWriter::End() { FOut.push_back(static_cast<char>(TPackedValueReader::kEnd)); }

void TPackedValueWriter::Number(std::uint64_t n) {
  while (n >= 0x80) {
    FOut.push_back(static_cast<char>((n & 0x7F) | 0x80));
    n >>= 7;
  }
  FOut.push_back(static_cast<char>(n));
}

void TPackedValueWriter::Signed(std::int64_t n) {
  const auto u = static_cast<std::uint64_t>(n);
  Number((u << 1) ^ (n < 0 ? ~std::uint64_t{0} : 0));
}

void TPackedValueWriter::Bytes(std::string_view bytes) {
  Number(bytes.size());
  FOut.append(bytes);
}

void TPackedValueWriter::WritePropName(std::string_view name) {
  FOut.push_back(static_cast<char>(TPackedValueReader::kEntry));
  Bytes(name);
}

void TPackedValueWriter::WriteCollectionItemBegin(std::optional<std::int64_t> order, TValueType orderType) {
  FOut.push_back(static_cast<char>(TPackedValueReader::kEntry));
  FOut.push_back(order ? 1 : 0);
  Kind(orderType);
  Signed(order.value_or(0));
}

void TPackedValueWriter::WriteInteger(std::int64_t value, TValueType kind) {
  Kind(kind);
  Signed(value);
}

void TPackedValueWriter::WriteExtended(const TExtendedBytes& bytes) {
  Kind(vaExtended);
  Fixed(bytes.data(), bytes.size());
}

void TPackedValueWriter::WriteDouble(double value) {
  Kind(vaDouble);
  Fixed(&value, sizeof value);
}

void TPackedValueWriter::WriteSingle(float value) {
  Kind(vaSingle);
  Fixed(&value, sizeof value);
}

void TPackedValueWriter::WriteCurrency(std::int64_t scaledBy10000) {
  Kind(vaCurrency);
  Signed(scaledBy10000);
}

void TPackedValueWriter::WriteDate(double value) {
  Kind(vaDate);
  Fixed(&value, sizeof value);
}

void TPackedValueWriter::WriteString(std::string_view text, TValueType kind) {
  Kind(kind);
  Bytes(text);
}

void TPackedValueWriter::WriteIdent(std::string_view ident) {
  Kind(vaIdent);
  Bytes(ident);
}

void TPackedValueWriter::WriteBinary(std::string_view bytes) {
  Kind(vaBinary);
  Bytes(bytes);
}

void TPackedValueWriter::WriteSetElement(std::string_view element) {
  FOut.push_back(static_cast<char>(TPackedValueReader::kEntry));
  Bytes(element);
}

void TPackedValueReader::FailAt(std::size_t offset, std::string_view expected) const {
  throw EReadError("A packed value is damaged at byte " + std::to_string(offset) + ": expected " +
                   std::string(expected));
}

std::uint8_t TPackedValueReader::TakeByte() {
  if (FPos >= FBytes.size()) FailAt(FPos, "more bytes");
  return Byte(FPos++);
}

TValueType TPackedValueReader::NextValue() {
  if (FPos >= FBytes.size() || !IsValidValueType(Byte(FPos))) FailAt(FPos, "a value");
  return static_cast<TValueType>(Byte(FPos));
}

void TPackedValueReader::Take(TValueType kind) {
  if (NextValue() != kind) FailAt(FPos, ValueTypeName(kind));
  ++FPos;
}

void TPackedValueReader::TakeEnd() {
  if (TakeByte() != kEnd) FailAt(FPos - 1, "the end of a list");
}

bool TPackedValueReader::TakeEntry() {
  const std::uint8_t b = TakeByte();
  if (b != kEntry && b != kEnd) FailAt(FPos - 1, "an entry or the end of a list");
  return b == kEntry;
}

std::uint64_t TPackedValueReader::Number() {
  std::uint64_t n = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    const std::uint8_t b = TakeByte();
    n |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return n;
  }
  FailAt(FPos, "a number of at most 64 bits");
}

std::int64_t TPackedValueReader::Signed() {
  const std::uint64_t u = Number();
  return static_cast<std::int64_t>((u >> 1) ^ (~(u & 1) + 1));
}

std::string_view TPackedValueReader::Bytes() {
  const std::uint64_t size = Number();
  if (size > FBytes.size() - FPos) FailAt(FPos, "bytes within the value");
  const std::string_view bytes = FBytes.substr(FPos, size);
  FPos += size;
  return bytes;
}

void TPackedValueReader::Advance(std::size_t size) {
  if (size > FBytes.size() - FPos) FailAt(FPos, "bytes within the value");
  FPos += size;
}

void TPackedValueReader::Fixed(void* into, std::size_t size) {
  if (size > FBytes.size() - FPos) FailAt(FPos, "bytes within the value");
  std::memcpy(into, FBytes.data() + FPos, size);
  FPos += size;
}

std::string_view TPackedValueReader::ReadPropName() {
  if (!TakeEntry()) FailAt(FPos - 1, "a property");
  return Bytes();
}

std::optional<std::int64_t> TPackedValueReader::ReadCollectionItemBegin(TValueType* orderType) {
  if (!TakeEntry()) FailAt(FPos - 1, "a collection item");
  const bool hasOrder = TakeByte() != 0;
  const std::uint8_t kind = TakeByte();
  const std::int64_t order = Signed();
  if (orderType) *orderType = static_cast<TValueType>(kind);
  return hasOrder ? std::optional<std::int64_t>(order) : std::nullopt;
}

std::int64_t TPackedValueReader::ReadInteger(TValueType& kind) {
  kind = NextValue();
  if (!IsIntegerType(kind)) FailAt(FPos, "an integer");
  ++FPos;
  return Signed();
}

TExtendedBytes TPackedValueReader::ReadExtended() {
  Take(vaExtended);
  TExtendedBytes bytes;
  Fixed(bytes.data(), bytes.size());
  return bytes;
}

double TPackedValueReader::TakeDouble(TValueType kind) {
  Take(kind);
  double d;
  Fixed(&d, sizeof d);
  return d;
}

double TPackedValueReader::ReadDouble() { return TakeDouble(vaDouble); }

float TPackedValueReader::ReadSingle() {
  Take(vaSingle);
  float f;
  Fixed(&f, sizeof f);
  return f;
}

std::int64_t TPackedValueReader::ReadCurrency() {
  Take(vaCurrency);
  return Signed();
}

double TPackedValueReader::ReadDate() { return TakeDouble(vaDate); }

bool TPackedValueReader::ReadBoolean() {
  const TValueType kind = NextValue();
  if (kind != vaTrue && kind != vaFalse) FailAt(FPos, "a boolean");
  ++FPos;
  return kind == vaTrue;
}

TValueType TPackedValueReader::ReadString(std::string& out) {
  const TValueType kind = NextValue();
  if (!IsStringType(kind)) FailAt(FPos, "a string");
  ++FPos;
  out = Bytes();
  return kind;
}

std::string_view TPackedValueReader::ReadStringView() {
  if (!IsStringType(NextValue())) FailAt(FPos, "a string");
  ++FPos;
  return Bytes();
}

std::string_view TPackedValueReader::ReadIdent() {
  switch (NextValue()) {
    case vaIdent: ++FPos; return Bytes();
    case vaFalse: ++FPos; return "False";
    case vaTrue: ++FPos; return "True";
    case vaNil: ++FPos; return "nil";
    case vaNull: ++FPos; return "Null";
    default: FailAt(FPos, "an identifier");
  }
}

std::string_view TPackedValueReader::ReadBinary() {
  Take(vaBinary);
  return Bytes();
}

std::string_view TPackedValueReader::ReadSetElement() { return TakeEntry() ? Bytes() : std::string_view(); }

void TPackedValueReader::SkipValue() {
  const TValueType kind = NextValue();
  ++FPos;
  switch (kind) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: return;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
    case vaCurrency: Number(); return;
    case vaExtended: Advance(10); return;
    case vaDouble:
    case vaDate: Advance(8); return;
    case vaSingle: Advance(4); return;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String:
    case vaIdent:
    case vaBinary: Bytes(); return;
    case vaSet:
      while (TakeEntry()) Bytes();
      return;
    case vaList:
      while (!EndOfList()) SkipValue();
      TakeEnd();
      return;
    case vaCollection:
      while (TakeEntry()) {
        Advance(2);
        Signed();
        while (TakeEntry()) {
          Bytes();
          SkipValue();
        }
      }
      return;
  }
}
