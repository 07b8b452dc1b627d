#pragma once
// The binary form stream's reader driver (form_drivers.h): the byte level only. It knows the
// layout of objects, properties and values, and nothing of component classes.
//
// The stream is "TPF0", then one object:
//   [prefix]  0xF0 | flags (1 inherited, 2 child position, 4 inline), then the position as an
//             integer value when flag 2 is set; absent when there are no flags
//   class name, object name   short strings (a length byte, then the bytes)
//   properties                a short-string name and a value each, ended by an empty name
//   children                  objects, ended by a 0 byte
// A value is a TValueType byte and its payload (little endian throughout):
//   vaInt8/16/32/64        1, 2, 4, 8 bytes, signed
//   vaExtended             10 bytes (x87 layout); vaDouble, vaDate 8 (a double); vaSingle 4
//   vaCurrency             8: a 64-bit integer, the amount times 10000
//   vaString, vaIdent      a length byte and the bytes
//   vaLString, vaUTF8String, vaBinary   a 32-bit length and the bytes
//   vaWString              a 32-bit count of UTF-16 units and the units
//   vaFalse, vaTrue, vaNil, vaNull      nothing
//   vaSet                  element names as short strings, ended by an empty one
//   vaList                 values, ended by a 0 byte (vaNull)
//   vaCollection           items, ended by a 0 byte; an item is an optional integer value (its
//                          order), the byte vaList, then properties ended by an empty name
// A compiled resource (.dfm files the compiler embeds) puts a header in front: 0xFF 0x0A 0x00
// (type RCDATA), the name (zero-terminated, or 0xFF and a 16-bit number), 16-bit memory
// flags and the 32-bit size of the stream that follows.
//
// Every read checks what it reads against the bytes left and throws EReadError naming what
// was expected and the byte offset; no length is trusted before it is checked. Nesting (lists,
// collections, objects) is limited to kMaxFormNesting levels.
//
// Strings come out as internal UTF-8 (code_pages.h): 8-bit ones decoded from the reader's
// code page, wide ones from UTF-16, UTF-8 ones checked. Short strings (names, identifiers,
// set elements) are the file's bytes as they are.
//
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/code_pages.h"
#include "platform/classes/form_drivers.h"
#include "platform/classes/form_value.h"

class BinaryFormReader final : public TAbstractObjectReader {
 public:
  // The reader keeps a view: the bytes must outlive it.
  explicit BinaryFormReader(std::string_view bytes, TCodePage codePage = TCodePage::Windows1252);
  explicit BinaryFormReader(std::span<const std::uint8_t> bytes, TCodePage codePage = TCodePage::Windows1252);

  std::unique_ptr<TAbstractObjectReader> Clone() const override { return std::make_unique<BinaryFormReader>(*this); }
  TCodePage CodePage() const { return FCodePage; }
  std::size_t offset() const override { return static_cast<std::size_t>(FPos - FBegin); }
  [[noreturn]] void FailAt(std::size_t offset, std::string_view expected) const override;
  std::size_t Remaining() const { return static_cast<std::size_t>(FEnd - FPos); }
  bool AtEnd() const { return FPos == FEnd; }

  // Whether the bytes start with a compiled-resource header (0xFF 0x0A ...) or with "TPF0".
  static bool HasResourceHeader(std::string_view bytes);
  static bool IsBinaryForm(std::string_view bytes);

  // Reads the compiled-resource header if there is one and returns its bytes (empty when the
  // stream starts with the signature). After it, the reader ends where the resource's data does.
  std::string_view ReadResourceHeader();
  void ReadSignature() override;  // "TPF0"

  TValueType NextValue() override { return PeekValue(); }
  TValueType PeekValue() const;
  TValueType ReadValueType();
  // Reads the type byte and throws unless it is `expected`.
  void CheckValue(TValueType expected);
  // Whether the next byte is the 0 that ends a list, a property list, a set of children or a
  // collection.
  bool EndOfList() override { return AtEndMarker(); }
  bool AtEndMarker() const;

  // ReadObjectBegin reads the prefix, class name and name.
  TFormObjectHeader ReadObjectBegin() override;
  void ReadPropertiesEnd() override;
  void ReadObjectEnd() override;
  // Just the prefix (flags and child position), for a caller that reads names itself.
  void ReadPrefix(TFilerFlags& flags, std::optional<int>& childPos, TValueType* childPosType = nullptr);
  std::string_view ReadStr();  // a short string, as bytes
  std::string_view ReadPropName() override { return ReadStr(); }

  // Each Begin of a value reads its type byte; each End reads the closing 0.
  void ReadListBegin() override;
  void ReadListEnd() override;
  void ReadCollectionBegin() override;
  // The order value if there is one, then the vaList marker of the item's properties.
  std::optional<std::int64_t> ReadCollectionItemBegin(TValueType* orderType = nullptr) override;
  void ReadCollectionItemEnd() override;
  void ReadCollectionEnd() override;

  // Scalars: each reads the type byte and the payload, and throws if the kind does not fit.
  using TAbstractObjectReader::ReadInteger;
  using TAbstractObjectReader::ReadString;
  std::int64_t ReadInteger(TValueType& kind) override;
  long double ReadFloat();  // vaExtended, vaDouble, vaSingle, or an integer kind
  TExtendedBytes ReadExtended() override;
  double ReadDouble() override;
  float ReadSingle() override;
  std::int64_t ReadCurrency() override;
  double ReadDate() override;
  bool ReadBoolean() override;
  TValueType ReadString(std::string& out) override;
  std::string_view ReadIdent() override;
  std::string_view ReadBinary() override;  // a view of the payload
  void ReadSetBegin() override { CheckValue(vaSet); }
  std::string_view ReadSetElement() override { return ReadStr(); }

  // Skips without decoding strings.
  void SkipValue() override;

 private:
  [[noreturn]] void Fail(std::string_view expected) const;
  void ReadEndMarker(std::string_view what);
  const unsigned char* Take(std::size_t count, std::string_view what);
  std::uint32_t ReadLength(std::string_view what);
  std::int64_t ReadIntegerPayload(TValueType kind);
  void Enter();
  void Leave() { --FDepth; }

  const unsigned char* FBegin;
  const unsigned char* FPos;
  const unsigned char* FEnd;
  TCodePage FCodePage;
  int FDepth = 0;
};

// The whole stream (after an optional resource header) as a tree.
TFormObject ReadFormObject(std::string_view bytes, TCodePage codePage = TCodePage::Windows1252);
// Reads the object at the reader's place (a copy of it) as ReadFormObject would, keeping nothing:
// the same errors, thrown at the same places, so that a reader building something else from the
// stream can check it whole first.
void VerifyFormObject(BinaryFormReader reader);
