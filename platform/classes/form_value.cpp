#include "platform/classes/form_value.h"

#include <cmath>
#include <cstring>
#include <limits>

std::string_view ValueTypeName(TValueType type) {
  static constexpr std::string_view kNames[] = {
      "vaNull",     "vaList", "vaInt8",    "vaInt16", "vaInt32",      "vaExtended", "vaString",     "vaIdent",
      "vaFalse",    "vaTrue", "vaBinary",  "vaSet",   "vaLString",    "vaNil",      "vaCollection", "vaSingle",
      "vaCurrency", "vaDate", "vaWString", "vaInt64", "vaUTF8String", "vaDouble"};
  auto i = static_cast<std::size_t>(type);
  return i < std::size(kNames) ? kNames[i] : std::string_view("unknown");
}

TValueType IntegerTypeFor(std::int64_t value) {
  if (value >= -128 && value <= 127) return vaInt8;
  if (value >= -32768 && value <= 32767) return vaInt16;
  if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())
    return vaInt32;
  return vaInt64;
}

TValueType StringTypeFor(std::string_view text, TCodePage codePage) {
  if (IsAscii(text)) return text.size() <= 255 ? vaString : vaLString;
  TUtf16Measure utf16 = MeasureUtf16(text);
  if (utf16.LoneSurrogate) return vaWString;
  std::string bytes;
  bytes.reserve(text.size());
  if (EncodeCodePage(text, codePage, bytes, false)) return bytes.size() <= 255 ? vaString : vaLString;
  return text.size() < 2 * utf16.Units ? vaUTF8String : vaWString;
}

// The format's extended is the x87 layout: a sign bit and 15-bit exponent (bias 16383) in the
// last two bytes, and a 64-bit mantissa with an explicit integer bit. Going through frexp and
// ldexp keeps this right whatever the host's long double is.
TExtendedBytes ExtendedFromLongDouble(long double value) {
  TExtendedBytes out{};
  bool negative = std::signbit(value);
  std::uint16_t exponent = 0;
  std::uint64_t mantissa = 0;
  if (std::isnan(value)) {
    exponent = 0x7FFF;
    mantissa = 0xC000000000000000ull;
  } else if (std::isinf(value)) {
    exponent = 0x7FFF;
    mantissa = 0x8000000000000000ull;
  } else if (value != 0) {
    int e = 0;
    long double fraction = std::frexp(std::fabs(value), &e);  // in [0.5, 1)
    int biased = e - 1 + 16383;
    long double scaled = std::ldexp(fraction, 64);
    if (biased <= 0) {
      // Denormal: the integer bit is clear and the exponent field is 0 (meaning 1 - 16383).
      scaled = std::ldexp(scaled, biased - 1);
      biased = 0;
    }
    if (biased >= 0x7FFF) {
      exponent = 0x7FFF;
      mantissa = 0x8000000000000000ull;
    } else {
      exponent = static_cast<std::uint16_t>(biased);
      if constexpr (std::numeric_limits<long double>::digits <= 64) {
        mantissa = static_cast<std::uint64_t>(scaled);  // exact: no more bits than the field
      } else {
        long double rounded = std::nearbyint(scaled);
        mantissa = rounded >= 18446744073709551615.0L ? ~std::uint64_t{0} : static_cast<std::uint64_t>(rounded);
      }
    }
  }
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
  std::uint16_t top = static_cast<std::uint16_t>(exponent | (negative ? 0x8000 : 0));
  out[8] = static_cast<std::uint8_t>(top & 0xFF);
  out[9] = static_cast<std::uint8_t>(top >> 8);
  return out;
}

long double ExtendedToLongDouble(const TExtendedBytes& bytes) {
  std::uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  int exponent = (bytes[8] | (bytes[9] << 8)) & 0x7FFF;
  bool negative = (bytes[9] & 0x80) != 0;
  long double value;
  if (exponent == 0x7FFF) {
    value = (mantissa << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                 : std::numeric_limits<long double>::quiet_NaN();
  } else {
    int e = (exponent == 0 ? 1 : exponent) - 16383 - 63;
    value = std::ldexp(static_cast<long double>(mantissa), e);
  }
  return negative ? -value : value;
}

TFormValue TFormValue::FromInteger(std::int64_t value) { return FromInteger(value, IntegerTypeFor(value)); }

TFormValue TFormValue::FromInteger(std::int64_t value, TValueType kind) {
  TFormValue v;
  v.Type = kind;
  v.Integer = value;
  return v;
}

TFormValue TFormValue::FromBoolean(bool value) {
  TFormValue v;
  v.Type = value ? vaTrue : vaFalse;
  return v;
}

TFormValue TFormValue::FromIdent(std::string_view ident) {
  TFormValue v;
  v.Type = vaIdent;
  v.Text = ident;
  return v;
}

TFormValue TFormValue::FromNil() {
  TFormValue v;
  v.Type = vaNil;
  return v;
}

TFormValue TFormValue::FromString(std::string_view text, TCodePage codePage) {
  return FromString(text, StringTypeFor(text, codePage));
}

TFormValue TFormValue::FromString(std::string_view text, TValueType kind) {
  TFormValue v;
  v.Type = kind;
  v.Text = text;
  return v;
}

TFormValue TFormValue::FromExtended(long double value) {
  TFormValue v;
  v.Type = vaExtended;
  v.Extended = ExtendedFromLongDouble(value);
  v.Float = static_cast<double>(value);
  return v;
}

TFormValue TFormValue::FromDouble(double value) {
  TFormValue v;
  v.Type = vaDouble;
  v.Float = value;
  return v;
}

TFormValue TFormValue::FromSingle(float value) {
  TFormValue v;
  v.Type = vaSingle;
  v.Float = value;
  return v;
}

TFormValue TFormValue::FromCurrency(std::int64_t scaledBy10000) {
  TFormValue v;
  v.Type = vaCurrency;
  v.Integer = scaledBy10000;
  return v;
}

TFormValue TFormValue::FromDate(double value) {
  TFormValue v;
  v.Type = vaDate;
  v.Float = value;
  return v;
}

TFormValue TFormValue::FromBinary(std::string_view bytes) {
  TFormValue v;
  v.Type = vaBinary;
  v.Text = bytes;
  return v;
}

TFormValue TFormValue::FromSet(std::vector<std::string> elements) {
  TFormValue v;
  v.Type = vaSet;
  v.SetElements = std::move(elements);
  return v;
}

TFormValue TFormValue::FromList(std::vector<TFormValue> items) {
  TFormValue v;
  v.Type = vaList;
  v.Items = std::move(items);
  return v;
}

TFormValue TFormValue::FromCollection(std::vector<TFormCollectionItem> items) {
  TFormValue v;
  v.Type = vaCollection;
  v.Collection = std::move(items);
  return v;
}

bool operator==(const TFormValue& a, const TFormValue& b) {
  if (a.Type != b.Type) return false;
  switch (a.Type) {
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
    case vaCurrency: return a.Integer == b.Integer;
    case vaExtended: return a.Extended == b.Extended;
    case vaSingle: {
      float x = static_cast<float>(a.Float), y = static_cast<float>(b.Float);
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case vaDouble:
    case vaDate: return std::memcmp(&a.Float, &b.Float, sizeof a.Float) == 0;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String:
    case vaIdent:
    case vaBinary: return a.Text == b.Text;
    case vaSet: return a.SetElements == b.SetElements;
    case vaList: return a.Items == b.Items;
    case vaCollection: return a.Collection == b.Collection;
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: return true;
  }
  return false;
}

namespace {

TValueType WrittenIntegerType(TValueType recorded, std::int64_t value) {
  return recorded == vaNull ? IntegerTypeFor(value) : recorded;
}

}  // namespace

bool operator==(const TFormCollectionItem& a, const TFormCollectionItem& b) {
  if (a.Order != b.Order) return false;
  if (a.Order && WrittenIntegerType(a.OrderType, *a.Order) != WrittenIntegerType(b.OrderType, *b.Order)) return false;
  return a.Properties == b.Properties;
}

bool operator==(const TFormObject& a, const TFormObject& b) {
  if (a.ChildPos != b.ChildPos) return false;
  if (a.ChildPos && WrittenIntegerType(a.ChildPosType, *a.ChildPos) != WrittenIntegerType(b.ChildPosType, *b.ChildPos))
    return false;
  TFilerFlags flagsA = a.Flags, flagsB = b.Flags;
  flagsA.Exclude(ffChildPos);
  flagsB.Exclude(ffChildPos);
  return flagsA == flagsB && a.ClassName == b.ClassName && a.Name == b.Name && a.Properties == b.Properties &&
         a.Children == b.Children && a.ResourceHeader == b.ResourceHeader;
}

const TFormValue* TFormObject::Find(std::string_view propertyName) const {
  for (const TFormProperty& p : Properties)
    if (p.Name == propertyName) return &p.Value;
  return nullptr;
}
