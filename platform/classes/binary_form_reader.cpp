#include "platform/classes/binary_form_reader.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/classes/exceptions.h"

namespace {

constexpr std::string_view kSignature = "TPF0";

std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t Get32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t Get64(const unsigned char* p) {
  return static_cast<std::uint64_t>(Get32(p)) | (static_cast<std::uint64_t>(Get32(p + 4)) << 32);
}

// The end of a resource header's type or name field: 0xFF and a 16-bit ordinal, or a
// zero-terminated name (8-bit characters, as in the 16-bit resource format).
std::size_t SkipResourceId(std::string_view bytes, std::size_t pos) {
  if (pos >= bytes.size()) return std::string_view::npos;
  if (static_cast<unsigned char>(bytes[pos]) == 0xFF) return pos + 3 <= bytes.size() ? pos + 3 : std::string_view::npos;
  std::size_t zero = bytes.find('\0', pos);
  return zero == std::string_view::npos ? zero : zero + 1;
}

}  // namespace

BinaryFormReader::BinaryFormReader(std::string_view bytes, TCodePage codePage)
    : FBegin(reinterpret_cast<const unsigned char*>(bytes.data())),
      FPos(FBegin),
      FEnd(FBegin + bytes.size()),
      FCodePage(codePage) {}

BinaryFormReader::BinaryFormReader(std::span<const std::uint8_t> bytes, TCodePage codePage)
    : BinaryFormReader(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), codePage) {}

void BinaryFormReader::Fail(std::string_view expected) const { FailAt(offset(), expected); }

void BinaryFormReader::FailAt(std::size_t at, std::string_view expected) const {
  std::string message = "Invalid binary form stream: expected ";
  message += expected;
  message += " at byte offset ";
  message += std::to_string(at);
  if (FBegin + at < FEnd) {
    char found[16];
    std::snprintf(found, sizeof found, " (found 0x%02X)", FBegin[at]);
    message += found;
  } else {
    message += " (end of stream)";
  }
  throw EStreamError(message);
}

const unsigned char* BinaryFormReader::Take(std::size_t count, std::string_view what) {
  if (count > Remaining()) Fail(what);
  const unsigned char* p = FPos;
  FPos += count;
  return p;
}

std::uint32_t BinaryFormReader::ReadLength(std::string_view what) { return Get32(Take(4, what)); }

void BinaryFormReader::Enter() {
  if (++FDepth > kMaxFormNesting) {
    --FDepth;
    Fail("nesting of at most " + std::to_string(kMaxFormNesting) + " levels");
  }
}

bool BinaryFormReader::HasResourceHeader(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && bytes[1] == 0x0A;
}

bool BinaryFormReader::IsBinaryForm(std::string_view bytes) {
  return bytes.substr(0, 4) == kSignature || HasResourceHeader(bytes);
}

std::string_view BinaryFormReader::ReadResourceHeader() {
  std::string_view all(reinterpret_cast<const char*>(FBegin), static_cast<std::size_t>(FEnd - FBegin));
  std::size_t start = offset();
  if (!HasResourceHeader(all.substr(start))) return {};
  // Type (0xFF and the ordinal 10, RCDATA), name, 16-bit memory flags, 32-bit data size.
  std::size_t pos = SkipResourceId(all, start);
  if (pos != std::string_view::npos) pos = SkipResourceId(all, pos);
  if (pos == std::string_view::npos || pos + 6 > all.size()) FailAt(all.size(), "a complete resource header");
  std::uint32_t size = Get32(FBegin + pos + 2);
  pos += 6;
  if (size > all.size() - pos)
    FailAt(pos - 4, "a resource size within the " + std::to_string(all.size() - pos) + " bytes that follow the header");
  FPos = FBegin + pos;
  FEnd = FPos + size;
  return all.substr(start, pos - start);
}

void BinaryFormReader::ReadSignature() {
  if (Remaining() < 4 || std::memcmp(FPos, kSignature.data(), 4) != 0) Fail("the signature \"TPF0\"");
  FPos += 4;
}

TValueType BinaryFormReader::PeekValue() const {
  if (FPos == FEnd) Fail("a value type");
  if (!IsValidValueType(*FPos)) Fail("a value type");
  return static_cast<TValueType>(*FPos);
}

TValueType BinaryFormReader::ReadValueType() {
  TValueType t = PeekValue();
  ++FPos;
  return t;
}

void BinaryFormReader::CheckValue(TValueType expected) {
  if (FPos == FEnd || *FPos != static_cast<std::uint8_t>(expected)) Fail(ValueTypeName(expected));
  ++FPos;
}

bool BinaryFormReader::AtEndMarker() const {
  if (FPos == FEnd) Fail("an item or the end of the list");
  return *FPos == 0;
}

std::string_view BinaryFormReader::ReadStr() {
  const unsigned char* length = Take(1, "a short string");
  const unsigned char* text = Take(*length, "the bytes of a short string");
  return {reinterpret_cast<const char*>(text), *length};
}

void BinaryFormReader::ReadPrefix(TFilerFlags& flags, std::optional<int>& childPos, TValueType* childPosType) {
  flags = {};
  childPos.reset();
  if (childPosType) *childPosType = vaNull;
  if (FPos == FEnd || (*FPos & 0xF0) != 0xF0) return;
  flags = TFilerFlags::FromBits(*FPos++ & 0x0F);
  if (flags.Contains(ffChildPos)) {
    std::size_t at = offset();
    TValueType kind;
    std::int64_t pos = ReadInteger(kind);
    if (pos < std::numeric_limits<int>::min() || pos > std::numeric_limits<int>::max())
      FailAt(at, "a child position within the range of int");
    childPos = static_cast<int>(pos);
    if (childPosType) *childPosType = kind;
  }
}

TFormObjectHeader BinaryFormReader::ReadObjectBegin() {
  Enter();
  TFormObjectHeader h;
  ReadPrefix(h.Flags, h.ChildPos, &h.ChildPosType);
  h.ClassName = ReadStr();
  if (h.ClassName.empty()) FailAt(offset() - 1, "a class name");
  h.Name = ReadStr();
  return h;
}

// The 0 byte that ends a property list, the children, a list, a collection or one of its items.
void BinaryFormReader::ReadEndMarker(std::string_view what) {
  if (FPos == FEnd || *FPos != 0) Fail(what);
  ++FPos;
}

void BinaryFormReader::ReadPropertiesEnd() { ReadEndMarker("the end of the property list"); }

void BinaryFormReader::ReadObjectEnd() {
  ReadEndMarker("the end of the child objects");
  Leave();
}

void BinaryFormReader::ReadListBegin() {
  CheckValue(vaList);
  Enter();
}

void BinaryFormReader::ReadListEnd() {
  ReadEndMarker("the end of the list");
  Leave();
}

void BinaryFormReader::ReadCollectionBegin() {
  CheckValue(vaCollection);
  Enter();
}

std::optional<std::int64_t> BinaryFormReader::ReadCollectionItemBegin(TValueType* orderType) {
  std::optional<std::int64_t> order;
  if (orderType) *orderType = vaNull;
  if (FPos != FEnd && IsValidValueType(*FPos) && IsIntegerType(static_cast<TValueType>(*FPos))) {
    TValueType kind;
    order = ReadInteger(kind);
    if (orderType) *orderType = kind;
  }
  CheckValue(vaList);
  Enter();
  return order;
}

void BinaryFormReader::ReadCollectionItemEnd() {
  ReadEndMarker("the end of the collection item");
  Leave();
}

void BinaryFormReader::ReadCollectionEnd() {
  ReadEndMarker("the end of the collection");
  Leave();
}

std::int64_t BinaryFormReader::ReadIntegerPayload(TValueType kind) {
  switch (kind) {
    case vaInt8: return static_cast<std::int8_t>(*Take(1, "an 8-bit integer"));
    case vaInt16: return static_cast<std::int16_t>(Get16(Take(2, "a 16-bit integer")));
    case vaInt32: return static_cast<std::int32_t>(Get32(Take(4, "a 32-bit integer")));
    case vaInt64:
    case vaCurrency: return static_cast<std::int64_t>(Get64(Take(8, "a 64-bit integer")));
    default: break;
  }
  return 0;
}

std::int64_t BinaryFormReader::ReadInteger(TValueType& kind) {
  std::size_t at = offset();
  kind = ReadValueType();
  if (!IsIntegerType(kind)) FailAt(at, "an integer value");
  return ReadIntegerPayload(kind);
}

long double BinaryFormReader::ReadFloat() {
  std::size_t at = offset();
  TValueType kind = ReadValueType();
  switch (kind) {
    case vaExtended: {
      --FPos;
      return ExtendedToLongDouble(ReadExtended());
    }
    case vaDouble:
    case vaDate: {
      double d;
      std::memcpy(&d, Take(8, "a double"), 8);
      return d;
    }
    case vaSingle: {
      float f;
      std::memcpy(&f, Take(4, "a single"), 4);
      return f;
    }
    default:
      if (IsIntegerType(kind)) return static_cast<long double>(ReadIntegerPayload(kind));
      FailAt(at, "a floating-point value");
  }
}

TExtendedBytes BinaryFormReader::ReadExtended() {
  CheckValue(vaExtended);
  TExtendedBytes bytes;
  std::memcpy(bytes.data(), Take(10, "a 10-byte extended"), 10);
  return bytes;
}

double BinaryFormReader::ReadDouble() {
  CheckValue(vaDouble);
  double d;
  std::memcpy(&d, Take(8, "a double"), 8);
  return d;
}

float BinaryFormReader::ReadSingle() {
  CheckValue(vaSingle);
  float f;
  std::memcpy(&f, Take(4, "a single"), 4);
  return f;
}

std::int64_t BinaryFormReader::ReadCurrency() {
  CheckValue(vaCurrency);
  return ReadIntegerPayload(vaCurrency);
}

double BinaryFormReader::ReadDate() {
  CheckValue(vaDate);
  double d;
  std::memcpy(&d, Take(8, "a date"), 8);
  return d;
}

bool BinaryFormReader::ReadBoolean() {
  std::size_t at = offset();
  TValueType kind = ReadValueType();
  if (kind != vaTrue && kind != vaFalse) FailAt(at, "a boolean value");
  return kind == vaTrue;
}

TValueType BinaryFormReader::ReadString(std::string& out) {
  out.clear();
  std::size_t at = offset();
  TValueType kind = ReadValueType();
  switch (kind) {
    case vaString: {
      const unsigned char* length = Take(1, "a string length");
      const unsigned char* text = Take(*length, "the bytes of a string");
      DecodeCodePage({reinterpret_cast<const char*>(text), *length}, FCodePage, out);
      break;
    }
    case vaLString:
    case vaUTF8String: {
      std::uint32_t length = ReadLength("a string length");
      if (length > Remaining())
        FailAt(offset() - 4, "a string length within the " + std::to_string(Remaining()) + " bytes left");
      std::string_view bytes(reinterpret_cast<const char*>(Take(length, "")), length);
      if (kind == vaLString) DecodeCodePage(bytes, FCodePage, out);
      else DecodeUtf8(bytes, out);
      break;
    }
    case vaWString: {
      std::uint32_t count = ReadLength("a wide string length");
      if (count > Remaining() / 2)
        FailAt(offset() - 4, "a wide string length within the " + std::to_string(Remaining()) + " bytes left");
      DecodeUtf16LE(Take(std::size_t{count} * 2, ""), count, out);
      break;
    }
    default: FailAt(at, "a string value");
  }
  return kind;
}

std::string_view BinaryFormReader::ReadIdent() {
  std::size_t at = offset();
  switch (ReadValueType()) {
    case vaIdent: return ReadStr();
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    case vaNull: return "Null";
    default: FailAt(at, "an identifier");
  }
}

std::string_view BinaryFormReader::ReadBinary() {
  CheckValue(vaBinary);
  std::uint32_t length = ReadLength("a binary length");
  if (length > Remaining())
    FailAt(offset() - 4, "a binary length within the " + std::to_string(Remaining()) + " bytes left");
  return {reinterpret_cast<const char*>(Take(length, "")), length};
}

void BinaryFormReader::SkipValue() {
  std::size_t at = offset();
  TValueType kind = PeekValue();
  switch (kind) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: ++FPos; return;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
    case vaCurrency:
      ++FPos;
      ReadIntegerPayload(kind);
      return;
    case vaExtended:
      ++FPos;
      Take(10, "a 10-byte extended");
      return;
    case vaDouble:
    case vaDate:
      ++FPos;
      Take(8, "a double");
      return;
    case vaSingle:
      ++FPos;
      Take(4, "a single");
      return;
    case vaIdent:
      ++FPos;
      ReadStr();
      return;
    case vaString:
      ++FPos;
      ReadStr();
      return;
    case vaLString:
    case vaUTF8String:
    case vaBinary: {
      ++FPos;
      std::uint32_t length = ReadLength("a length");
      if (length > Remaining())
        FailAt(offset() - 4, "a length within the " + std::to_string(Remaining()) + " bytes left");
      FPos += length;
      return;
    }
    case vaWString: {
      ++FPos;
      std::uint32_t count = ReadLength("a wide string length");
      if (count > Remaining() / 2)
        FailAt(offset() - 4, "a wide string length within the " + std::to_string(Remaining()) + " bytes left");
      FPos += std::size_t{count} * 2;
      return;
    }
    case vaSet:
      ReadSetBegin();
      while (!ReadStr().empty()) {
      }
      return;
    case vaList:
      ReadListBegin();
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      return;
    case vaCollection:
      ReadCollectionBegin();
      while (!EndOfList()) {
        ReadCollectionItemBegin();
        while (!EndOfList()) {
          ReadPropName();
          SkipValue();
        }
        ReadCollectionItemEnd();
      }
      ReadCollectionEnd();
      return;
  }
  FailAt(at, "a value type");
}

namespace {

// ReadFormObject's walk, keeping none of the values.
void VerifyObject(BinaryFormReader& r) {
  r.ReadObjectBegin();
  while (!r.EndOfList()) {
    r.ReadPropName();
    r.VerifyValue();
  }
  r.ReadPropertiesEnd();
  while (!r.EndOfList()) VerifyObject(r);
  r.ReadObjectEnd();
}

}  // namespace

TFormObject ReadFormObject(std::string_view bytes, TCodePage codePage) {
  BinaryFormReader r(bytes, codePage);
  TFormObject root;
  root.ResourceHeader = r.ReadResourceHeader();
  r.ReadSignature();
  ReadFormObject(r, root);
  return root;
}

void VerifyFormObject(BinaryFormReader reader) { VerifyObject(reader); }
