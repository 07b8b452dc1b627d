#pragma once
// What a form file holds, as plain values: a tree of objects, each with its properties and
// children, independent of any component class. Any driver reads and writes it (form_drivers.h);
// the filer keeps the values of a component's stream in it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/code_pages.h"
#include "platform/classes/compact_list.h"
#include "platform/classes/component_state.h"

// How deep objects, lists and collections may nest in a form file; the readers refuse more, so
// that a hostile file cannot exhaust the stack.
inline constexpr int kMaxFormNesting = 256;
// How many items one value may hold in all: list items, collection items and their properties, set
// elements. A value costs a few hundred bytes an item however few bytes the item takes in the
// stream, so this bounds what one value of a hostile file can cost (about 150 MB besides its text).
inline constexpr std::size_t kMaxValueItems = std::size_t{1} << 20;

// The binary format's own type bytes: each value in the stream starts with one.
enum class TValueType : std::uint8_t {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20,
  vaDouble = 21
};
using enum TValueType;

constexpr bool IsValidValueType(std::uint8_t b) { return b <= static_cast<std::uint8_t>(vaDouble); }
constexpr bool IsIntegerType(TValueType t) { return t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64; }
constexpr bool IsStringType(TValueType t) {
  return t == vaString || t == vaLString || t == vaWString || t == vaUTF8String;
}
std::string_view ValueTypeName(TValueType type);

// The narrowest integer kind that holds `value`.
TValueType IntegerTypeFor(std::int64_t value);
// The conventional kind for a string: vaString (up to 255 bytes) or vaLString when every
// character has a form in the 8-bit code page, else vaUTF8String when that is shorter than
// UTF-16, else vaWString (always for text with a lone surrogate, which only UTF-16 holds).
TValueType StringTypeFor(std::string_view text, TCodePage codePage);

// The 80-bit extended float of the format, as its ten little-endian bytes.
using TExtendedBytes = std::array<std::uint8_t, 10>;
TExtendedBytes ExtendedFromLongDouble(long double value);
long double ExtendedToLongDouble(const TExtendedBytes& bytes);

// The prefix flags of an object in the stream (ffInherited = 1, ffChildPos = 2, ffInline = 4).
enum class TFilerFlag { ffInherited, ffChildPos, ffInline };
using TFilerFlags = TSet<TFilerFlag, std::uint8_t>;
using enum TFilerFlag;

struct TFormProperty;
struct TFormCollectionItem;

// A form holds millions of these (a memo's every line is one), so a value takes 80 bytes: its
// number shares one place, and the lists it does not hold cost a pointer each.
struct TFormValue {
  TValueType Type = vaNull;
  // vaExtended: the exact bytes, which are what is written back.
  TExtendedBytes Extended{};
  union {
    // vaInt8..vaInt64; for vaCurrency the amount times 10000, as the format stores it.
    std::int64_t Integer = 0;
    // vaSingle, vaDouble, vaDate; for vaExtended its value rounded to double.
    double Float;
  };
  // Every string kind and vaIdent: internal UTF-8 text. vaBinary: the raw bytes.
  std::string Text;
  TCompactList<std::string> SetElements;         // vaSet
  TCompactList<TFormValue> Items;                // vaList
  TCompactList<TFormCollectionItem> Collection;  // vaCollection

  static TFormValue FromInteger(std::int64_t value);                   // narrowest kind
  static TFormValue FromInteger(std::int64_t value, TValueType kind);  // the given kind
  static TFormValue FromBoolean(bool value);
  static TFormValue FromIdent(std::string_view ident);  // vaIdent; True/False/nil stay identifiers
  static TFormValue FromNil();
  static TFormValue FromString(std::string_view text, TCodePage codePage = TCodePage::Windows1252);
  static TFormValue FromString(std::string_view text, TValueType kind);
  static TFormValue FromExtended(long double value);
  static TFormValue FromDouble(double value);
  static TFormValue FromSingle(float value);
  static TFormValue FromCurrency(std::int64_t scaledBy10000);
  static TFormValue FromDate(double value);
  static TFormValue FromBinary(std::string_view bytes);
  static TFormValue FromSet(std::vector<std::string> elements);
  static TFormValue FromList(std::vector<TFormValue> items);
  static TFormValue FromCollection(std::vector<TFormCollectionItem> items);

  // Equal when type and payload are: floats by their bits, extended by its bytes.
  friend bool operator==(const TFormValue& a, const TFormValue& b);
};

struct TFormProperty {
  std::string Name;  // as in the file, dotted for sub-object properties ("Font.Name")
  TFormValue Value;
  friend bool operator==(const TFormProperty&, const TFormProperty&) = default;
};

struct TFormCollectionItem {
  std::optional<std::int64_t> Order;
  TValueType OrderType = vaNull;  // the integer kind the order was read as; vaNull: narrowest
  std::vector<TFormProperty> Properties;
  // Equal when written the same: OrderType vaNull equals the narrowest kind for the order.
  friend bool operator==(const TFormCollectionItem& a, const TFormCollectionItem& b);
};

struct TFormObject {
  // ffChildPos is kept in step with ChildPos by the readers; the writers go by ChildPos alone.
  TFilerFlags Flags;
  std::optional<int> ChildPos;
  TValueType ChildPosType = vaNull;  // as OrderType
  std::string ClassName;
  std::string Name;  // empty for an unnamed object
  std::vector<TFormProperty> Properties;
  std::vector<TFormObject> Children;
  // Only on a root read from a compiled resource: the resource header in front of the stream,
  // written back in front of it with its size field set to the new stream's size.
  std::string ResourceHeader;

  // The first property of this name, if any.
  const TFormValue* Find(std::string_view propertyName) const;
  // Equal when written the same (see TFormCollectionItem; ffChildPos goes by ChildPos).
  friend bool operator==(const TFormObject& a, const TFormObject& b);
};
