#include "platform/classes/binary_form_writer.h"

#include <cstring>
#include <limits>

#include "platform/classes/exceptions.h"

BinaryFormWriter::BinaryFormWriter(std::string& out, TCodePage codePage) : FOut(out), FCodePage(codePage) {}

void BinaryFormWriter::Put16(std::uint16_t v) {
  char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  FOut.append(b, 2);
}

void BinaryFormWriter::Put32(std::uint32_t v) {
  char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
               static_cast<char>(v >> 24)};
  FOut.append(b, 4);
}

void BinaryFormWriter::Put64(std::uint64_t v) {
  Put32(static_cast<std::uint32_t>(v));
  Put32(static_cast<std::uint32_t>(v >> 32));
}

void BinaryFormWriter::BeginResource(std::string_view header) {
  if (header.size() < 6) throw EWriteError("A resource header has at least its flags and size fields");
  FOut.append(header);
  FResourceSizeAt = FOut.size() - 4;
}

void BinaryFormWriter::EndResource() {
  if (FResourceSizeAt == std::string::npos) return;
  std::size_t size = FOut.size() - (FResourceSizeAt + 4);
  if (size > std::numeric_limits<std::uint32_t>::max()) throw EWriteError("The form is too large for a resource");
  for (int i = 0; i < 4; ++i) FOut[FResourceSizeAt + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  FResourceSizeAt = std::string::npos;
}

void BinaryFormWriter::WriteSignature() { FOut.append("TPF0", 4); }

void BinaryFormWriter::WritePrefix(TFilerFlags flags, std::optional<std::int64_t> childPos, TValueType childPosType) {
  flags.Exclude(ffChildPos);
  if (childPos) flags.Include(ffChildPos);
  if (flags.Empty()) return;
  FOut.push_back(static_cast<char>(0xF0 | (flags.Bits() & 0x0F)));
  if (childPos) {
    if (childPosType == vaNull) WriteInteger(*childPos);
    else WriteInteger(*childPos, childPosType);
  }
}

void BinaryFormWriter::WriteObjectBegin(TFilerFlags flags, std::optional<std::int64_t> childPos,
                                        std::string_view className, std::string_view name, TValueType childPosType) {
  if (className.empty()) throw EWriteError("An object in a form stream needs a class name");
  const std::size_t before = FOut.size();
  WritePrefix(flags, childPos, childPosType);
  // The length byte of a class name of 240 bytes or more would read as a prefix: an empty
  // prefix in front keeps it a length.
  if (FOut.size() == before && className.size() >= 0xF0) FOut.push_back(static_cast<char>(0xF0));
  WriteStr(className);
  WriteStr(name);
}

void BinaryFormWriter::WriteStr(std::string_view s) {
  if (s.size() > 255)
    throw EWriteError("A name or identifier in a form stream has at most 255 bytes: \"" + std::string(s.substr(0, 40)) +
                      "...\"");
  char buffer[256];
  buffer[0] = static_cast<char>(s.size());
  if (!s.empty()) std::memcpy(buffer + 1, s.data(), s.size());
  FOut.append(buffer, s.size() + 1);
}

void BinaryFormWriter::WritePropName(std::string_view name) {
  if (name.empty()) throw EWriteError("A property in a form stream needs a name");
  WriteStr(name);
}

void BinaryFormWriter::WriteCollectionItemBegin(std::optional<std::int64_t> order, TValueType orderType) {
  if (order) {
    if (orderType == vaNull) WriteInteger(*order);
    else WriteInteger(*order, orderType);
  }
  WriteValueType(vaList);
}

void BinaryFormWriter::WriteInteger(std::int64_t value, TValueType kind) {
  if (!IsIntegerType(kind) || IntegerTypeFor(value) > kind)
    throw EWriteError("The integer " + std::to_string(value) + " does not fit " + std::string(ValueTypeName(kind)));
  WriteValueType(kind);
  switch (kind) {
    case vaInt8: FOut.push_back(static_cast<char>(value)); break;
    case vaInt16: Put16(static_cast<std::uint16_t>(value)); break;
    case vaInt32: Put32(static_cast<std::uint32_t>(value)); break;
    default: Put64(static_cast<std::uint64_t>(value)); break;
  }
}

void BinaryFormWriter::WriteExtended(const TExtendedBytes& bytes) {
  WriteValueType(vaExtended);
  FOut.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void BinaryFormWriter::WriteDouble(double value) {
  WriteValueType(vaDouble);
  std::uint64_t bits;
  std::memcpy(&bits, &value, 8);
  Put64(bits);
}

void BinaryFormWriter::WriteSingle(float value) {
  WriteValueType(vaSingle);
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  Put32(bits);
}

void BinaryFormWriter::WriteCurrency(std::int64_t scaledBy10000) {
  WriteValueType(vaCurrency);
  Put64(static_cast<std::uint64_t>(scaledBy10000));
}

void BinaryFormWriter::WriteDate(double value) {
  WriteValueType(vaDate);
  std::uint64_t bits;
  std::memcpy(&bits, &value, 8);
  Put64(bits);
}

void BinaryFormWriter::WriteEncoded8(std::string_view bytes, TValueType kind) {
  if (kind == vaString) {
    if (bytes.size() > 255) throw EWriteError("A vaString has at most 255 bytes");
    WriteValueType(vaString);
    FOut.push_back(static_cast<char>(bytes.size()));
  } else {
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) throw EWriteError("A string is too long");
    WriteValueType(kind);
    Put32(static_cast<std::uint32_t>(bytes.size()));
  }
  FOut.append(bytes);
}

void BinaryFormWriter::WriteString(std::string_view text, TValueType kind) {
  switch (kind) {
    case vaString:
    case vaLString:
      if (IsAscii(text)) {
        WriteEncoded8(text, kind);
        return;
      }
      FScratch.clear();
      if (!EncodeCodePage(text, FCodePage, FScratch, true))
        throw EWriteError("The text \"" + std::string(text.substr(0, 40)) + "\" has characters that " +
                          std::string(CodePageName(FCodePage)) + " cannot hold");
      WriteEncoded8(FScratch, kind);
      return;
    case vaUTF8String:
      FScratch.clear();
      EncodeUtf8(text, FScratch);
      WriteEncoded8(FScratch, vaUTF8String);
      return;
    case vaWString: {
      WriteValueType(vaWString);
      std::size_t countAt = FOut.size();
      Put32(0);
      std::size_t units = EncodeUtf16LE(text, FOut);
      if (units > std::numeric_limits<std::uint32_t>::max()) throw EWriteError("A string is too long");
      for (int i = 0; i < 4; ++i) FOut[countAt + i] = static_cast<char>((units >> (8 * i)) & 0xFF);
      return;
    }
    default: throw EWriteError("Not a string kind: " + std::string(ValueTypeName(kind)));
  }
}

void BinaryFormWriter::WriteIdent(std::string_view ident) {
  WriteValueType(vaIdent);
  WriteStr(ident);
}

void BinaryFormWriter::WriteBinary(std::string_view bytes) {
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) throw EWriteError("Binary data is too long");
  WriteValueType(vaBinary);
  Put32(static_cast<std::uint32_t>(bytes.size()));
  FOut.append(bytes);
}

void BinaryFormWriter::WriteSetElement(std::string_view element) {
  if (element.empty()) throw EWriteError("A set element needs a name");
  WriteStr(element);
}

std::string WriteFormObject(const TFormObject& root, TCodePage codePage) {
  std::string out;
  BinaryFormWriter w(out, codePage);
  if (!root.ResourceHeader.empty()) w.BeginResource(root.ResourceHeader);
  w.WriteSignature();
  WriteFormObject(w, root);
  w.EndResource();
  return out;
}
