#include "platform/classes/text_form_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/classes/exceptions.h"
#include "platform/classes/text_form_reader.h"

namespace {

constexpr std::size_t kLineLength = 64;    // characters of a string per line
constexpr std::size_t kBytesPerLine = 32;  // bytes of binary data per line

// A number rounded to some significant digits: sign, the digits (d1 d2 ...), and the power of
// ten of d1.
struct Decimal {
  bool Negative = false;
  std::string Digits;
  int Exponent = 0;
};

template <class T>
Decimal ToDecimal(T value, int significant) {
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  Decimal d;
  if (!s.empty() && s[0] == '-') {
    d.Negative = true;
    s.remove_prefix(1);
  }
  std::size_t e = s.find('e');
  for (char c : s.substr(0, e))
    if (c != '.') d.Digits.push_back(c);
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), d.Exponent);
  return d;
}

// d1.d2d3... moved to fixed notation with exactly `decimals` decimals (or as few as needed
// when decimals < 0); false when that would drop a non-zero digit or needs more than 16
// digits before the point.
bool FixedText(const Decimal& d, int decimals, std::string& out) {
  if (d.Exponent >= 16) return false;
  std::string integer, fraction;
  if (d.Exponent >= 0) {
    std::size_t n = static_cast<std::size_t>(d.Exponent) + 1;
    integer = d.Digits.substr(0, n);
    if (integer.size() < n) integer.append(n - integer.size(), '0');
    if (d.Digits.size() > n) fraction = d.Digits.substr(n);
  } else {
    integer = "0";
    fraction.assign(static_cast<std::size_t>(-d.Exponent - 1), '0');
    fraction += d.Digits;
  }
  std::size_t keep = decimals < 0 ? 0 : static_cast<std::size_t>(decimals);
  while (fraction.size() > keep && fraction.back() == '0') fraction.pop_back();
  if (fraction.size() > keep && decimals >= 0) return false;
  if (fraction.size() < keep) fraction.append(keep - fraction.size(), '0');
  out.clear();
  if (d.Negative) out.push_back('-');
  out += integer;
  if (!fraction.empty()) {
    out.push_back('.');
    out += fraction;
  }
  return true;
}

void ScientificText(Decimal d, std::string& out) {
  while (d.Digits.size() > 1 && d.Digits.back() == '0') d.Digits.pop_back();
  out.clear();
  if (d.Negative) out.push_back('-');
  out.push_back(d.Digits[0]);
  if (d.Digits.size() > 1) {
    out.push_back('.');
    out.append(d.Digits, 1);
  }
  out.push_back('E');
  out += std::to_string(d.Exponent);
}

// The general notation of FloatToStr-style output: fixed between 1E-5 and 1E15, else
// scientific, trailing zeros dropped.
void GeneralText(const Decimal& d, std::string& out) {
  if (d.Exponent >= -5 && d.Exponent < 15 && FixedText(d, -1, out)) return;
  ScientificText(d, out);
}

template <class T>
bool SameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template <class T>
bool ParsesBackTo(const std::string& text, T value) {
  T parsed{};
  auto r = std::from_chars(text.data(), text.data() + text.size(), parsed);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && SameBits(parsed, value);
}

bool SpecialText(long double value, std::string& out) {
  if (std::isnan(value)) {
    out = "NAN";
    return true;
  }
  if (std::isinf(value)) {
    out = value < 0 ? "-INF" : "INF";
    return true;
  }
  return false;
}

// Fixed notation with 16 digits and 18 decimals when that is exact; else as many digits as
// the value needs.
template <class T, class Same>
void FixedOrExact(T value, Same same, std::string& out) {
  if (SpecialText(value, out)) return;
  if (FixedText(ToDecimal(value, 16), 18, out) && same(out)) return;
  for (int digits = 17; digits <= std::numeric_limits<T>::max_digits10; ++digits) {
    GeneralText(ToDecimal(value, digits), out);
    if (same(out)) return;
  }
}

template <class T>
void GeneralOrExact(T value, std::string& out) {
  if (SpecialText(value, out)) return;
  for (int digits = 15; digits <= std::max(15, std::numeric_limits<T>::max_digits10); ++digits) {
    GeneralText(ToDecimal(static_cast<double>(value), digits), out);
    if (ParsesBackTo(out, value)) return;
  }
}

// The fixed text of a value that is exactly a decimal of at most 16 significant digits and
// 18 decimals (1, 0.5, 1.25 ...): most floats of real forms, written without any rounding
// or reading back.
bool DyadicFixed(double value, std::string& out) {
  if (!std::isfinite(value)) return false;
  bool negative = std::signbit(value);
  unsigned __int128 n = 0;
  int decimals = 0;
  if (value != 0) {
    int e = 0;
    double fraction = std::frexp(std::fabs(value), &e);
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    int exponent = e - 53;
    while ((mantissa & 1) == 0) {
      mantissa >>= 1;
      ++exponent;
    }
    if (exponent >= 0) {
      if (exponent > 60 || (mantissa >> (63 - exponent)) != 0) return false;
      n = static_cast<unsigned __int128>(mantissa) << exponent;
    } else {
      // m / 2^k is m * 5^k / 10^k.
      decimals = -exponent;
      if (decimals > 18) return false;
      n = mantissa;
      for (int i = 0; i < decimals; ++i) n *= 5;
    }
    if (n >= static_cast<unsigned __int128>(10000000000000000ull)) return false;
  }
  char digits[40];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + static_cast<int>(n % 10));
    n /= 10;
  } while (n != 0);
  while (count <= decimals) digits[count++] = '0';
  out.clear();
  if (negative) out.push_back('-');
  for (int i = count - 1; i >= decimals; --i) out.push_back(digits[i]);
  out.push_back('.');
  for (int i = decimals - 1; i >= 0; --i) out.push_back(digits[i]);
  out.append(static_cast<std::size_t>(18 - decimals), '0');
  return true;
}

// Names and identifiers are written as they are, so one that TextFormReader would not read back
// as a single name (an identifier, or identifiers joined by dots) is refused rather than written
// as text that means something else.
bool IsDottedName(std::string_view name) {
  // An ASCII name, as nearly every one is, is told in one pass over its bytes: 1 marks the bytes
  // that may start an identifier, 2 those that may go on with one.
  static constexpr auto kIdentifierBytes = [] {
    std::array<std::uint8_t, 128> bytes{};
    for (int c = 0; c < 128; ++c) {
      const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
      bytes[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((letter ? 3 : 0) | (c >= '0' && c <= '9' ? 2 : 0));
    }
    return bytes;
  }();
  bool start = true;  // at the start of an identifier
  for (const char ch : name) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80) {
      // Beyond ASCII: identifier by identifier, character by character.
      for (;;) {
        const std::size_t dot = name.find('.');
        if (!IsIdentifier(name.substr(0, dot))) return false;
        if (dot == std::string_view::npos) return true;
        name.remove_prefix(dot + 1);
      }
    }
    if (b == '.') {
      if (start) return false;
      start = true;
    } else if (!(kIdentifierBytes[b] & (start ? 1 : 2))) {
      return false;
    } else {
      start = false;
    }
  }
  return !start;
}

// Elements of a set of numbers are integers and of a set of characters #n; the text reader
// spells both in plain decimal, so only that spelling reads back the same.
bool IsSetNumber(std::string_view e) {
  bool character = !e.empty() && e[0] == '#';
  bool negative = !e.empty() && e[0] == '-';
  if (character || negative) e.remove_prefix(1);
  if (e.empty() || e.size() > 19 || (e[0] == '0' && (e.size() > 1 || negative))) return false;
  std::uint64_t value = 0;
  for (char c : e) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (character) return value <= 0x10FFFF;
  return value <= (std::uint64_t{1} << 63) - (negative ? 0 : 1);
}

// A name as a message shows it: a byte that a terminal would not show as itself (a control
// character, NUL, anything past ASCII) is spelled \xNN.
std::string Printable(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (char ch : name) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      shown += ch;
      continue;
    }
    shown += "\\x";
    shown += kHex[b >> 4];
    shown += kHex[b & 15];
  }
  return shown;
}

[[noreturn]] void Unspellable(std::string_view name) {
  throw ENameNotWritable("The text form cannot spell the name \"" + Printable(name.substr(0, 40)) + "\"",
                         "a name that the text form can spell");
}

std::string_view Spelled(std::string_view name) {
  if (!IsDottedName(name)) Unspellable(name);
  return name;
}

// The text reads True, False, nil and Null in any letter case as those values, so an
// identifier spelled so is written the way the values are.
std::string_view CanonicalIdent(std::string_view ident) {
  if (ident.size() < 3 || ident.size() > 5) return ident;
  for (std::string_view keyword : {"True", "False", "nil", "Null"}) {
    if (keyword.size() != ident.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < ident.size(); ++i) same = (ident[i] | 0x20) == (keyword[i] | 0x20);
    if (same) return keyword;
  }
  return ident;
}

std::string_view SpelledSetElement(std::string_view element) {
  if (!IsDottedName(element) && !IsSetNumber(element)) Unspellable(element);
  return element;
}

}  // namespace

TextFormWriter::TextFormWriter(std::string& out, TCodePage codePage) : FOut(out, {}), FCodePage(codePage) {}

TextFormWriter::TextFormWriter(std::string& out, TCodePage codePage, TDrain drain)
    : FOut(out, std::move(drain)), FCodePage(codePage) {}

void TextFormWriter::Output::Grow(std::size_t n) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  if (FDrain && FLength >= kPiece) {
    Drain();
    if (FString.size() >= n) return;
  }
  // Sized ahead in steps, so that the zero fill of resize stays a small part of the work.
  std::size_t want = FLength + std::max<std::size_t>(n, 1 << 16);
  if (want > FString.capacity()) FString.reserve(std::max(want, FString.capacity() * 2));
  FString.resize(want);
}

void TextFormWriter::Indent() { FOut.AppendBlanks(static_cast<std::size_t>(FLevel) * 2); }

void TextFormWriter::NewLine() {
  FOut.append("\r\n", 2);
  Indent();
}

void TextFormWriter::AppendInteger(std::int64_t value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  FOut.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

// A suffix names the float kind; NAN and INF have no numeric form to carry one.
void TextFormWriter::AppendNumber(const std::string& number, char suffix) {
  FOut += number;
  if (!number.empty() && number.back() >= '0' && number.back() <= '9') FOut += suffix;
}

void TextFormWriter::WriteObjectBegin(TFilerFlags flags, std::optional<std::int64_t> childPos,
                                      std::string_view className, std::string_view name, TValueType) {
  Spelled(className);
  if (!name.empty()) Spelled(name);
  Indent();
  if (flags.Contains(ffInherited)) FOut += "inherited ";
  else if (flags.Contains(ffInline)) FOut += "inline ";
  else FOut += "object ";
  if (!name.empty()) {
    FOut += name;
    FOut += ": ";
  }
  FOut += className;
  if (childPos) {
    FOut += " [";
    AppendInteger(*childPos);
    FOut += ']';
  }
  FOut += "\r\n";
  ++FLevel;
}

void TextFormWriter::WriteObjectEnd() {
  --FLevel;
  Indent();
  FOut += "end\r\n";
}

void TextFormWriter::WritePropName(std::string_view name) {
  Spelled(name);
  Indent();
  FOut += name;
  FOut += " = ";
}

void TextFormWriter::WriteListBegin() {
  BeginValue();
  FOut += '(';
  ++FLevel;
  FInList.push_back(true);
}

void TextFormWriter::WriteListEnd() {
  FInList.pop_back();
  --FLevel;
  FOut += ')';
  EndValue();
}

void TextFormWriter::WriteCollectionBegin() {
  BeginValue();
  FOut += '<';
  ++FLevel;
}

void TextFormWriter::WriteCollectionItemBegin(std::optional<std::int64_t> order, TValueType) {
  NewLine();
  FOut += "item";
  if (order) {
    FOut += " [";
    AppendInteger(*order);
    FOut += ']';
  }
  FOut += "\r\n";
  ++FLevel;
  FInList.push_back(false);
}

void TextFormWriter::WriteCollectionItemEnd() {
  FInList.pop_back();
  --FLevel;
  Indent();
  FOut += "end";
}

void TextFormWriter::WriteCollectionEnd() {
  --FLevel;
  FOut += '>';
  EndValue();
}

void TextFormWriter::WriteInteger(std::int64_t value, TValueType) {
  BeginValue();
  AppendInteger(value);
  EndValue();
}

void TextFormWriter::WriteExtended(const TExtendedBytes& stored) {
  BeginValue();
  // An extended the x87 would not produce itself (an unnormal, say) is written as the value it
  // stands for, which reads back in the usual form.
  long double value = ExtendedToLongDouble(stored);
  if (static_cast<long double>(static_cast<double>(value)) == value &&
      DyadicFixed(static_cast<double>(value), FNumber)) {
    FOut += FNumber;
  } else {
    const TExtendedBytes bytes = ExtendedFromLongDouble(value);
    FixedOrExact(
        value,
        [&](const std::string& text) {
          long double parsed = 0;
          return ParseExtendedNumber(text, parsed) && ExtendedFromLongDouble(parsed) == bytes;
        },
        FNumber);
    FOut += FNumber;
  }
  EndValue();
}

void TextFormWriter::WriteDouble(double value) {
  BeginValue();
  FixedOrExact(
      value, [&](const std::string& text) { return ParsesBackTo(text, value); }, FNumber);
  AppendNumber(FNumber, 'f');
  EndValue();
}

void TextFormWriter::WriteSingle(float value) {
  BeginValue();
  GeneralOrExact(value, FNumber);
  AppendNumber(FNumber, 's');
  EndValue();
}

void TextFormWriter::WriteDate(double value) {
  BeginValue();
  GeneralOrExact(value, FNumber);
  AppendNumber(FNumber, 'd');
  EndValue();
}

void TextFormWriter::WriteCurrency(std::int64_t scaledBy10000) {
  BeginValue();
  AppendInteger(scaledBy10000);
  FOut += 'c';
  EndValue();
}

void TextFormWriter::WriteBoolean(bool value) {
  BeginValue();
  FOut += value ? std::string_view("True") : std::string_view("False");
  EndValue();
}

void TextFormWriter::WriteNil() {
  BeginValue();
  FOut += "nil";
  EndValue();
}

void TextFormWriter::WriteNull() {
  BeginValue();
  FOut += "Null";
  EndValue();
}

void TextFormWriter::WriteString(std::string_view text, TValueType kind) {
  // An 8-bit kind takes what the code page holds, here as in the binary form.
  if ((kind == vaString || kind == vaLString) && !IsAscii(text)) {
    FScratch.clear();
    if (!EncodeCodePage(text, FCodePage, FScratch, true))
      throw EWriteError("The text \"" + std::string(text.substr(0, 40)) + "\" has characters that " +
                        std::string(CodePageName(FCodePage)) + " cannot hold");
  } else if (!IsStringType(kind)) {
    throw EWriteError("Not a string kind: " + std::string(ValueTypeName(kind)));
  }
  BeginValue();
  WriteQuotedString(text, kind == vaString || kind == vaLString);
  EndValue();
}

void TextFormWriter::WriteIdent(std::string_view ident) {
  BeginValue();
  FOut += CanonicalIdent(Spelled(ident));
  EndValue();
}

void TextFormWriter::WriteSetBegin() {
  BeginValue();
  FOut += '[';
  FFirstElement = true;
}

void TextFormWriter::WriteSetElement(std::string_view element) {
  if (!FFirstElement) FOut += ", ";
  FOut += SpelledSetElement(element);
  FFirstElement = false;
}

void TextFormWriter::WriteSetEnd() {
  FOut += ']';
  EndValue();
}

void TextFormWriter::WriteQuotedString(std::string_view s, bool eightBit) {
  if (s.empty()) {
    FOut += "''";
    return;
  }
  // Inside quotes go the printable characters: of an 8-bit string also those beyond ASCII, as the
  // code page's bytes; of a wide one those are #n, which is what makes the text read back wide.
  auto quoted = [&](std::size_t at) {
    auto c = static_cast<unsigned char>(s[at]);
    return c >= 0x80 ? eightBit : c >= ' ' && c != '\'';
  };
  std::size_t length = s.size();
  if (!IsAscii(s)) {
    length = 0;
    for (std::size_t pos = 0; pos < s.size(); ++length) NextCodePoint(s, pos);
  }
  ++FLevel;
  if (length > kLineLength) NewLine();
  std::size_t column = 0, pos = 0, n = s.size();
  while (pos < n) {
    bool lineBreak = false;
    if (quoted(pos)) {
      std::size_t start = pos;
      do {
        if (static_cast<unsigned char>(s[pos]) < 0x80) ++pos;
        else NextCodePoint(s, pos);
        ++column;
      } while (pos < n && quoted(pos) && column < kLineLength);
      lineBreak = column >= kLineLength;
      const std::string_view run = s.substr(start, pos - start);
      FOut += '\'';
      if (IsAscii(run)) {
        FOut += run;
      } else {
        FScratch.clear();
        EncodeCodePage(run, FCodePage, FScratch, true);
        FOut += FScratch;
      }
      FOut += '\'';
    } else {
      char32_t c = NextCodePoint(s, pos);
      FOut += '#';
      AppendInteger(c);
      ++column;
      lineBreak = column >= kLineLength;
    }
    if (lineBreak && pos < n) {
      FOut += " +";
      NewLine();
      column = 0;
    }
  }
  --FLevel;
}

void TextFormWriter::WriteBinary(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  BeginValue();
  FOut += '{';
  ++FLevel;
  bool multiLine = bytes.size() >= kBytesPerLine;
  for (std::size_t at = 0; at < bytes.size(); at += kBytesPerLine) {
    if (multiLine) NewLine();
    std::size_t count = std::min(kBytesPerLine, bytes.size() - at);
    char line[2 * kBytesPerLine];
    for (std::size_t i = 0; i < count; ++i) {
      auto b = static_cast<unsigned char>(bytes[at + i]);
      line[2 * i] = kHex[b >> 4];
      line[2 * i + 1] = kHex[b & 15];
    }
    FOut.append(line, 2 * count);
  }
  --FLevel;
  FOut += '}';
  EndValue();
}
