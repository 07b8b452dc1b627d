#include "platform/classes/binary_form_writer.h"

#include <cstring>
#include <limits>

#include "platform/classes/exceptions.h"

namespace {

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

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

void BinaryFormWriter::WriteInteger(std::int64_t value) { WriteInteger(value, IntegerTypeFor(value)); }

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

void BinaryFormWriter::WriteExtended(long double value) { WriteExtended(ExtendedFromLongDouble(value)); }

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

void BinaryFormWriter::WriteString(std::string_view text) {
  if (IsAscii(text)) {
    WriteEncoded8(text, text.size() <= 255 ? vaString : vaLString);
    return;
  }
  TUtf16Measure utf16 = MeasureUtf16(text);
  if (!utf16.LoneSurrogate) {
    FScratch.clear();
    if (EncodeCodePage(text, FCodePage, FScratch, false)) {
      WriteEncoded8(FScratch, FScratch.size() <= 255 ? vaString : vaLString);
      return;
    }
    if (text.size() < 2 * utf16.Units) {
      WriteString(text, vaUTF8String);
      return;
    }
  }
  WriteString(text, vaWString);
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
  if (SameTextAscii(ident, "False")) WriteValueType(vaFalse);
  else if (SameTextAscii(ident, "True")) WriteValueType(vaTrue);
  else if (SameTextAscii(ident, "nil")) WriteValueType(vaNil);
  else if (SameTextAscii(ident, "Null")) WriteValueType(vaNull);
  else {
    WriteValueType(vaIdent);
    WriteStr(ident);
  }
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

void BinaryFormWriter::WriteSet(const std::vector<std::string>& elements) {
  WriteSetBegin();
  for (const std::string& e : elements) WriteSetElement(e);
  WriteSetEnd();
}

void BinaryFormWriter::WriteValue(const TFormValue& v) {
  switch (v.Type) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: WriteValueType(v.Type); return;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: WriteInteger(v.Integer, v.Type); return;
    case vaCurrency: WriteCurrency(v.Integer); return;
    case vaExtended: WriteExtended(v.Extended); return;
    case vaDouble: WriteDouble(v.Float); return;
    case vaDate: WriteDate(v.Float); return;
    case vaSingle: WriteSingle(static_cast<float>(v.Float)); return;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String: WriteString(v.Text, v.Type); return;
    case vaIdent:
      WriteValueType(vaIdent);
      WriteStr(v.Text);
      return;
    case vaBinary: WriteBinary(v.Text); return;
    case vaSet: WriteSet(v.SetElements); return;
    case vaList:
      WriteListBegin();
      for (const TFormValue& item : v.Items) {
        if (item.Type == vaNull) throw EWriteError("A list cannot hold Null: it would end the list");
        WriteValue(item);
      }
      WriteListEnd();
      return;
    case vaCollection:
      WriteCollectionBegin();
      for (const TFormCollectionItem& item : v.Collection) {
        WriteCollectionItemBegin(item.Order, item.OrderType);
        for (const TFormProperty& p : item.Properties) {
          WritePropName(p.Name);
          WriteValue(p.Value);
        }
        WriteCollectionItemEnd();
      }
      WriteCollectionEnd();
      return;
  }
  throw EWriteError("Not a value type: " + std::to_string(static_cast<int>(v.Type)));
}

void WriteFormObject(BinaryFormWriter& w, const TFormObject& o) {
  w.WriteObjectBegin(o.Flags, o.ChildPos ? std::optional<std::int64_t>(*o.ChildPos) : std::nullopt, o.ClassName, o.Name,
                     o.ChildPosType);
  for (const TFormProperty& p : o.Properties) {
    w.WritePropName(p.Name);
    w.WriteValue(p.Value);
  }
  w.WritePropertiesEnd();
  for (const TFormObject& child : o.Children) WriteFormObject(w, child);
  w.WriteObjectEnd();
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
