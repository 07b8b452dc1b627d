#pragma once
// Writes the binary form stream value by value, the mirror of BinaryFormReader (see there for
// the layout). Appends to a caller's byte string, so that a whole form is written with one
// growing buffer.
//
// Strings are given as internal UTF-8 (code_pages.h). WriteString picks the conventional
// kind for the text (StringTypeFor); WriteString with a kind writes exactly that kind and
// throws EWriteError when the text does not fit it. Short strings (names, identifiers, set
// elements) are written as their bytes and must not be longer than 255.
//
// Typical object:
//   w.WriteObjectBegin(flags, childPos, "TButton", "Button1");
//   w.WritePropName("Left"); w.WriteInteger(8);
//   w.WritePropertiesEnd();
//   ...children...
//   w.WriteObjectEnd();

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/code_pages.h"
#include "platform/classes/form_value.h"

class BinaryFormWriter {
 public:
  explicit BinaryFormWriter(std::string& out, TCodePage codePage = TCodePage::Windows1252);

  TCodePage CodePage() const { return FCodePage; }
  std::size_t offset() const { return FOut.size(); }
  std::string& Output() { return FOut; }

  // A compiled-resource header (as ReadResourceHeader returned it) goes in front of the
  // signature; EndResource, after the root object, sets its size field to the data's size.
  void BeginResource(std::string_view header);
  void EndResource();
  void WriteSignature();  // "TPF0"

  // Objects. The prefix is written when there are flags or a child position (ffChildPos is
  // set by the presence of childPos); childPosType vaNull writes the narrowest integer kind.
  void WritePrefix(TFilerFlags flags, std::optional<std::int64_t> childPos = std::nullopt,
                   TValueType childPosType = vaNull);
  void WriteObjectBegin(TFilerFlags flags, std::optional<std::int64_t> childPos, std::string_view className,
                        std::string_view name, TValueType childPosType = vaNull);
  void WritePropertiesEnd() { FOut.push_back('\0'); }
  void WriteObjectEnd() { FOut.push_back('\0'); }
  void WriteStr(std::string_view shortString);
  void WritePropName(std::string_view name);

  void WriteValueType(TValueType type) { FOut.push_back(static_cast<char>(type)); }
  void WriteListBegin() { WriteValueType(vaList); }
  void WriteListEnd() { FOut.push_back('\0'); }
  void WriteCollectionBegin() { WriteValueType(vaCollection); }
  void WriteCollectionItemBegin(std::optional<std::int64_t> order = std::nullopt, TValueType orderType = vaNull);
  void WriteCollectionItemEnd() { FOut.push_back('\0'); }
  void WriteCollectionEnd() { FOut.push_back('\0'); }

  void WriteInteger(std::int64_t value);                   // narrowest kind
  void WriteInteger(std::int64_t value, TValueType kind);  // vaInt8..vaInt64, checked
  void WriteExtended(const TExtendedBytes& bytes);
  void WriteExtended(long double value);
  void WriteDouble(double value);
  void WriteSingle(float value);
  void WriteCurrency(std::int64_t scaledBy10000);
  void WriteDate(double value);
  void WriteBoolean(bool value) { WriteValueType(value ? vaTrue : vaFalse); }
  void WriteNil() { WriteValueType(vaNil); }
  void WriteString(std::string_view text);
  void WriteString(std::string_view text, TValueType kind);
  // An identifier; False, True, nil and Null (in any letter case) become their type bytes.
  void WriteIdent(std::string_view ident);
  void WriteBinary(std::string_view bytes);
  void WriteSetBegin() { WriteValueType(vaSet); }
  void WriteSetElement(std::string_view element);  // must not be empty
  void WriteSetEnd() { FOut.push_back('\0'); }
  void WriteSet(const std::vector<std::string>& elements);

  // A whole value, of exactly its kind.
  void WriteValue(const TFormValue& value);

 private:
  void Put16(std::uint16_t v);
  void Put32(std::uint32_t v);
  void Put64(std::uint64_t v);
  void WriteEncoded8(std::string_view bytes, TValueType kind);

  std::string& FOut;
  TCodePage FCodePage;
  std::string FScratch;
  std::size_t FResourceSizeAt = std::string::npos;
};

// The whole tree as a stream, behind its resource header if the root has one.
std::string WriteFormObject(const TFormObject& root, TCodePage codePage = TCodePage::Windows1252);
void WriteFormObject(BinaryFormWriter& writer, const TFormObject& object);
