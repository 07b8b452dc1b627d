#pragma once
// Form values packed one after another into a string of bytes, as the form filer keeps what a
// component's stream held: a value costs its payload and a byte or two, where a TFormValue costs
// 80 bytes and its text's own block. The two ends are drivers (form_drivers.h), so a value is
// packed by copying it from any reader, or by writing a TFormValue, and made again by reading it
// whole, only where it is asked for.
//
// The packing keeps exactly what a TFormValue holds: every kind as it was read, strings as their
// internal UTF-8, whatever the code page. A value is its TValueType byte, then:
//   integer kinds, vaCurrency   the number, zigzag-coded in 7-bit groups, low group first
//   vaExtended                  its 10 bytes; vaDouble, vaDate 8 (a double); vaSingle 4
//   strings, vaIdent, vaBinary  the length (as a number above) and the bytes
//   vaFalse, vaTrue, vaNil, vaNull   nothing
//   vaSet                       each element as kEntry, its length and bytes; then kEnd
//   vaList                      the items; then kEnd
//   vaCollection                each item as kEntry, whether it has an order (0 or 1), the kind
//                               of the order, the order, then each property as kEntry, its name's
//                               length and bytes and its value, then kEnd; then kEnd
// No value starts with kEntry or kEnd, so that one byte tells whether a list goes on.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/classes/form_drivers.h"

// Appends every value written to it to a string. Only values can be written: objects and their
// property lists belong to a stream, which this is not.
class TPackedValueWriter final : public TAbstractObjectWriter {
 public:
  explicit TPackedValueWriter(std::string& out) : FOut(out) {}

  // Strings keep the kind they are written as; the code page only answers WriteString(text).
  TCodePage CodePage() const override { return TCodePage::UTF8; }
  void WriteSignature() override { NotAValue(); }
  void WriteObjectBegin(TFilerFlags, std::optional<std::int64_t>, std::string_view, std::string_view,
                        TValueType) override {
    NotAValue();
  }
  void WritePropertiesEnd() override { NotAValue(); }
  void WriteObjectEnd() override { NotAValue(); }
  void WritePropName(std::string_view name) override;

  void WriteListBegin() override { Kind(vaList); }
  void WriteListEnd() override { End(); }
  void WriteCollectionBegin() override { Kind(vaCollection); }
  void WriteCollectionItemBegin(std::optional<std::int64_t> order, TValueType orderType) override;
  void WriteCollectionItemEnd() override { End(); }
  void WriteCollectionEnd() override { End(); }
  void WriteInteger(std::int64_t value, TValueType kind) override;
  void WriteExtended(const TExtendedBytes& bytes) override;
  void WriteDouble(double value) override;
  void WriteSingle(float value) override;
  void WriteCurrency(std::int64_t scaledBy10000) override;
  void WriteDate(double value) override;
  void WriteBoolean(bool value) override { Kind(value ? vaTrue : vaFalse); }
  void WriteNil() override { Kind(vaNil); }
  void WriteNull() override { Kind(vaNull); }
  void WriteString(std::string_view text, TValueType kind) override;
  void WriteIdent(std::string_view ident) override;
  void WriteBinary(std::string_view bytes) override;
  void WriteSetBegin() override { Kind(vaSet); }
  void WriteSetElement(std::string_view element) override;
  void WriteSetEnd() override { End(); }

  using TAbstractObjectWriter::WriteExtended;
  using TAbstractObjectWriter::WriteInteger;
  using TAbstractObjectWriter::WriteString;

 private:
  [[noreturn]] static void NotAValue();
  void Kind(TValueType kind) { FOut.push_back(static_cast<char>(kind)); }
  void End();
  void Number(std::uint64_t n);
  void Signed(std::int64_t n);
  void Bytes(std::string_view bytes);
  void Fixed(const void* bytes, std::size_t size) { FOut.append(static_cast<const char*>(bytes), size); }

  std::string& FOut;
};

// Reads packed values back, one after another, from where it is put. The bytes must outlive it;
// views it hands out last as long as they do.
class TPackedValueReader final : public TAbstractObjectReader {
 public:
  explicit TPackedValueReader(std::string_view bytes, std::size_t at = 0) : FBytes(bytes), FPos(at) {}

  std::unique_ptr<TAbstractObjectReader> Clone() const override { return std::make_unique<TPackedValueReader>(*this); }
  std::size_t offset() const override { return FPos; }
  bool AtEnd() const { return FPos >= FBytes.size(); }
  // Packed values are made here and never come from outside, so a fault is the program's.
  [[noreturn]] void FailAt(std::size_t offset, std::string_view expected) const override;

  void ReadSignature() override { FailAt(FPos, "a stream"); }
  TFormObjectHeader ReadObjectBegin() override { FailAt(FPos, "an object"); }
  bool EndOfList() override { return FPos < FBytes.size() && Byte(FPos) == kEnd; }
  std::string_view ReadPropName() override;
  void ReadPropertiesEnd() override { FailAt(FPos, "a property list"); }
  void ReadObjectEnd() override { FailAt(FPos, "an object"); }

  TValueType NextValue() override;
  void ReadListBegin() override { Take(vaList); }
  void ReadListEnd() override { TakeEnd(); }
  void ReadCollectionBegin() override { Take(vaCollection); }
  std::optional<std::int64_t> ReadCollectionItemBegin(TValueType* orderType = nullptr) override;
  void ReadCollectionItemEnd() override { TakeEnd(); }
  void ReadCollectionEnd() override { TakeEnd(); }
  std::int64_t ReadInteger(TValueType& kind) override;
  TExtendedBytes ReadExtended() override;
  double ReadDouble() override;
  float ReadSingle() override;
  std::int64_t ReadCurrency() override;
  double ReadDate() override;
  bool ReadBoolean() override;
  TValueType ReadString(std::string& out) override;
  // A string value's text where it lies among the packed bytes, without a copy.
  std::string_view ReadStringView();
  std::string_view ReadIdent() override;
  std::string_view ReadBinary() override;
  void ReadSetBegin() override { Take(vaSet); }
  std::string_view ReadSetElement() override;
  // Steps over a value without making anything of it.
  void SkipValue() override;

  using TAbstractObjectReader::ReadInteger;
  using TAbstractObjectReader::ReadString;

  static constexpr std::uint8_t kEntry = 0xFE;
  static constexpr std::uint8_t kEnd = 0xFF;

 private:
  std::uint8_t Byte(std::size_t at) const { return static_cast<std::uint8_t>(FBytes[at]); }
  std::uint8_t TakeByte();
  void Take(TValueType kind);
  double TakeDouble(TValueType kind);  // vaDouble or vaDate
  void TakeEnd();
  bool TakeEntry();  // kEntry (true) or kEnd (false)
  std::uint64_t Number();
  std::int64_t Signed();
  std::string_view Bytes();
  void Advance(std::size_t size);
  void Fixed(void* into, std::size_t size);

  std::string_view FBytes;
  std::size_t FPos;
};
