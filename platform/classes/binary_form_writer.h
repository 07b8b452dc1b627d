#pragma once
// The binary form stream's writer driver (form_drivers.h), the mirror of BinaryFormReader (see
// there for the layout). Appends to a caller's byte string, so that a whole form is written with
// one growing buffer. Short strings (names, identifiers, set elements) are written as their bytes
// and must not be longer than 255.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/code_pages.h"
#include "platform/classes/form_drivers.h"
#include "platform/classes/form_value.h"

class BinaryFormWriter final : public TAbstractObjectWriter {
 public:
  explicit BinaryFormWriter(std::string& out, TCodePage codePage = TCodePage::Windows1252);

  TCodePage CodePage() const override { return FCodePage; }
  std::size_t offset() const { return FOut.size(); }
  std::string& Output() { return FOut; }

  // A compiled-resource header (as ReadResourceHeader returned it) goes in front of the
  // signature; EndResource, after the root object, sets its size field to the data's size.
  void BeginResource(std::string_view header);
  void EndResource();
  void WriteSignature() override;  // "TPF0"

  // The prefix is written when there are flags or a child position.
  void WritePrefix(TFilerFlags flags, std::optional<std::int64_t> childPos = std::nullopt,
                   TValueType childPosType = vaNull);
  void WriteObjectBegin(TFilerFlags flags, std::optional<std::int64_t> childPos, std::string_view className,
                        std::string_view name, TValueType childPosType = vaNull) override;
  void WritePropertiesEnd() override { FOut.push_back('\0'); }
  void WriteObjectEnd() override { FOut.push_back('\0'); }
  void WriteStr(std::string_view shortString);
  void WritePropName(std::string_view name) override;

  void WriteValueType(TValueType type) { FOut.push_back(static_cast<char>(type)); }
  void WriteListBegin() override { WriteValueType(vaList); }
  void WriteListEnd() override { FOut.push_back('\0'); }
  void WriteCollectionBegin() override { WriteValueType(vaCollection); }
  void WriteCollectionItemBegin(std::optional<std::int64_t> order = std::nullopt,
                                TValueType orderType = vaNull) override;
  void WriteCollectionItemEnd() override { FOut.push_back('\0'); }
  void WriteCollectionEnd() override { FOut.push_back('\0'); }

  using TAbstractObjectWriter::WriteExtended;
  using TAbstractObjectWriter::WriteInteger;
  using TAbstractObjectWriter::WriteString;
  void WriteInteger(std::int64_t value, TValueType kind) override;
  void WriteExtended(const TExtendedBytes& bytes) override;
  void WriteDouble(double value) override;
  void WriteSingle(float value) override;
  void WriteCurrency(std::int64_t scaledBy10000) override;
  void WriteDate(double value) override;
  void WriteBoolean(bool value) override { WriteValueType(value ? vaTrue : vaFalse); }
  void WriteNil() override { WriteValueType(vaNil); }
  void WriteNull() override { WriteValueType(vaNull); }
  void WriteString(std::string_view text, TValueType kind) override;
  void WriteIdent(std::string_view ident) override;
  void WriteBinary(std::string_view bytes) override;
  void WriteSetBegin() override { WriteValueType(vaSet); }
  void WriteSetElement(std::string_view element) override;
  void WriteSetEnd() override { FOut.push_back('\0'); }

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
