#include "platform/classes/text_form_reader.h"

#include <locale.h>
#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/classes/exceptions.h"

namespace {

enum : std::uint8_t { kIdentStart = 1, kIdentPart = 2, kDigit = 4 };

constexpr std::array<std::uint8_t, 256> MakeClasses() {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    // Bytes beyond ASCII are looked at as UTF-8 characters (IdentifierLength).
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    bool digit = c >= '0' && c <= '9';
    t[c] = static_cast<std::uint8_t>((letter ? kIdentStart | kIdentPart : 0) | (digit ? kDigit | kIdentPart : 0));
  }
  return t;
}
constexpr std::array<std::uint8_t, 256> kClass = MakeClasses();

bool Is(char c, std::uint8_t cls) { return (kClass[static_cast<unsigned char>(c)] & cls) != 0; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;  // b is a lower-case keyword
  return true;
}

// "#55357#56832" spells one character in two UTF-16 halves; internal text keeps it whole.
void JoinSurrogatePairs(std::string& s) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < s.size();) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    if (i + 6 <= s.size() && b(i) == 0xED && b(i + 1) >= 0xA0 && b(i + 1) <= 0xAF && b(i + 3) == 0xED &&
        b(i + 4) >= 0xB0 && b(i + 4) <= 0xBF) {
      char32_t high = 0xD000 | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
      char32_t low = 0xD000 | ((b(i + 4) & 0x3F) << 6) | (b(i + 5) & 0x3F);
      char32_t c = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
      s[out++] = static_cast<char>(0xF0 | (c >> 18));
      s[out++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      s[out++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s[out++] = static_cast<char>(0x80 | (c & 0x3F));
      i += 6;
    } else {
      s[out++] = s[i++];
    }
  }
  s.resize(out);
}

// Whether a line ends at i: a LF, a CRLF (at its LF) or a CR alone.
bool EndsLine(std::string_view text, std::size_t i) {
  return text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
}
}  // namespace

bool ParseExtendedNumber(std::string_view text, long double& value) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec == std::errc() && r.ptr == text.data() + text.size()) return true;
  if (r.ec != std::errc::result_out_of_range || r.ptr != text.data() + text.size()) return false;
  // from_chars gives up on results below the normal range; strtold in the C locale rounds them
  // to the subnormal they are and reports overflow as HUGE_VALL.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  std::string copy(text);
  char* end = nullptr;
  long double v = strtold_l(copy.c_str(), &end, cLocale);
  if (end != copy.c_str() + copy.size() || std::isinf(v)) return false;
  value = v;
  return true;
}

TextFormReader::TextFormReader(std::string_view text, TCodePage codePage) : FText(text), FCodePage(codePage) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    FUtf8 = true;
    FBodyStart = FPos = 3;
  }
}

void TextFormReader::OnReadThrough(std::function<void(std::size_t offset)> told) {
  FReadThrough = std::move(told);
  FNextTold = FPos;
}

std::unique_ptr<TAbstractObjectReader> TextFormReader::Clone() const {
  auto copy = std::make_unique<TextFormReader>(*this);
  copy->FReadThrough = nullptr;
  return copy;
}

void TextFormReader::Fail(std::string_view expected) const { FailAt(FTokenStart, expected); }

std::size_t TextFormReader::LineOf(std::size_t offset, std::size_t* lineStart) const {
  // Lines and columns are worked out only for errors, so that scanning need not count them.
  std::size_t line = 1, start = FBodyStart;
  for (std::size_t i = FBodyStart; i < offset && i < FText.size(); ++i) {
    if (EndsLine(FText, i)) {
      ++line;
      start = i + 1;
    }
  }
  if (lineStart) *lineStart = start;
  return line;
}

void TextFormReader::FailAt(std::size_t offset, std::string_view expected) const {
  FailSaying(offset, "expected " + std::string(expected));
}

void TextFormReader::FailSaying(std::size_t offset, std::string_view what) const {
  std::size_t lineStart = 0;
  const std::size_t line = LineOf(offset, &lineStart);
  std::string message = "Invalid text form: ";
  message += what;
  message += " at line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
  if (offset >= FText.size()) message += " (end of text)";
  throw EStreamError(message);
}

void TextFormReader::Enter() {
  if (++FDepth > kMaxFormNesting) {
    --FDepth;
    Fail("nesting of at most " + std::to_string(kMaxFormNesting) + " levels");
  }
}

void TextFormReader::SkipBlanks() {
  while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) <= ' ') ++FPos;
}

char TextFormReader::PeekAfterBlanks() const {
  std::size_t p = FPos;
  while (p < FText.size() && static_cast<unsigned char>(FText[p]) <= ' ') ++p;
  return p < FText.size() ? FText[p] : '\0';
}

TextFormReader::Keyword TextFormReader::ClassifySymbol() const {
  std::string_view s = FText.substr(FTokenStart, FTokenEnd - FTokenStart);
  switch (s.size()) {
    case 3: return SameTextAscii(s, "end") ? Keyword::End : Keyword::None;
    case 4: return SameTextAscii(s, "item") ? Keyword::Item : Keyword::None;
    case 6:
      if (SameTextAscii(s, "object")) return Keyword::Object;
      return SameTextAscii(s, "inline") ? Keyword::Inline : Keyword::None;
    case 9: return SameTextAscii(s, "inherited") ? Keyword::Inherited : Keyword::None;
    default: return Keyword::None;
  }
}

TextFormReader::Keyword TextFormReader::StructureKeyword() const {
  if (FKeyword == Keyword::None || PeekAfterBlanks() == '=') return Keyword::None;
  return FKeyword;
}

void TextFormReader::Expect(char c, std::string_view what) {
  if (!IsChar(c)) Fail(what);
  NextToken();
}

void TextFormReader::NextToken() {
  SkipBlanks();
  FTokenStart = FPos;
  // Told once a step, so that telling costs nothing beside reading.
  constexpr std::size_t kReadThroughStep = std::size_t{1} << 20;
  if (FReadThrough && FPos >= FNextTold) {
    FNextTold = FPos + kReadThroughStep;
    FReadThrough(FPos);
  }
  const std::size_t n = FText.size();
  // Reset before the end of the text too: a keyword kept from the last symbol would read as
  // there once more, and a file cut short after an "end" would close every open object.
  FKeyword = Keyword::None;
  if (FPos >= n) {
    FToken = Token::End;
    FTokenEnd = FPos;
    return;
  }
  char c = FText[FPos];
  if (std::size_t first = IdentifierLength(FPos, true)) {
    FPos += first;
    for (;;) {
      while (std::size_t part = IdentifierLength(FPos, false)) FPos += part;
      // A dot joins a dotted name only when a name follows it at once.
      if (FPos + 1 < n && FText[FPos] == '.') {
        if (std::size_t next = IdentifierLength(FPos + 1, true)) {
          FPos += 1 + next;
          continue;
        }
      }
      break;
    }
    FToken = Token::Symbol;
    FTokenEnd = FPos;
    FKeyword = ClassifySymbol();
    return;
  } else if (Is(c, kDigit) || c == '$' ||
             (c == '-' && FPos + 1 < n && (Is(FText[FPos + 1], kDigit) || FText[FPos + 1] == '$'))) {
    ScanNumber();
  } else if (c == '-' && SameTextAscii(FText.substr(FPos + 1, 3), "inf") &&
             (FPos + 4 >= n || !Is(FText[FPos + 4], kIdentPart))) {
    FPos += 4;  // the text form of negative infinity
    FToken = Token::Float;
    FFloatSuffix = 0;
  } else if (c == '\'' || c == '#') {
    ScanString();
  } else {
    FToken = Token::Char;
    FChar = c;
    ++FPos;
  }
  FTokenEnd = FPos;
}

std::size_t TextFormReader::IdentifierLength(std::size_t pos, bool first) const {
  if (pos >= FText.size()) return 0;
  const char c = FText[pos];
  if (static_cast<unsigned char>(c) < 0x80) return Is(c, first ? kIdentStart : kIdentPart) ? 1 : 0;
  return IdentifierCharLength(FText, pos, first);
}

void TextFormReader::ScanNumber() {
  const std::size_t n = FText.size();
  // A number too long is an error only where a number is read: a run of hex digits where a
  // property name belongs is told as that.
  FNumberError = nullptr;
  bool negative = FText[FPos] == '-';
  if (negative) ++FPos;
  if (FText[FPos] == '$') {
    ++FPos;
    std::size_t digits = FPos;
    std::uint64_t v = 0;
    for (int d; FPos < n && (d = HexValue(FText[FPos])) >= 0; ++FPos) {
      if (v >> 60) FNumberError = "a hexadecimal number of at most 16 digits";
      v = v * 16 + static_cast<unsigned>(d);
    }
    if (FPos == digits) FailAt(FPos, "hexadecimal digits after '$'");
    // Sixteen digits may set the top bit: the number is the two's complement pattern.
    FInteger = static_cast<std::int64_t>(negative ? ~v + 1 : v);
    FToken = Token::Integer;
    return;
  }
  std::uint64_t v = 0;
  bool overflow = false;
  for (; FPos < n && Is(FText[FPos], kDigit); ++FPos) {
    unsigned d = static_cast<unsigned>(FText[FPos] - '0');
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) overflow = true;
    v = v * 10 + d;
  }
  bool isFloat = false;
  while (FPos < n) {
    char c = FText[FPos];
    if (c == '.' || Is(c, kDigit)) {
      isFloat = true;
      ++FPos;
    } else if (c == 'e' || c == 'E') {
      isFloat = true;
      ++FPos;
      if (FPos < n && (FText[FPos] == '+' || FText[FPos] == '-')) ++FPos;
    } else {
      break;
    }
  }
  FFloatSuffix = 0;
  if (FPos < n) {
    char c = static_cast<char>(FText[FPos] | 0x20);
    if (c == 's' || c == 'f' || c == 'd' || c == 'c') {
      FFloatSuffix = c;
      isFloat = true;
      ++FPos;
    }
  }
  if (isFloat) {
    FToken = Token::Float;
    return;
  }
  std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  if (overflow || v > limit) FNumberError = "an integer within 64 bits";
  FInteger = negative ? static_cast<std::int64_t>(~v + 1) : static_cast<std::int64_t>(v);
  FToken = Token::Integer;
}

void TextFormReader::ScanString() {
  const std::size_t n = FText.size();
  FString.clear();
  FSurrogates = false;
  FWide = false;
  for (;;) {
    if (FPos < n && FText[FPos] == '\'') {
      ++FPos;
      for (;;) {
        std::size_t run = FPos;
        while (FPos < n && FText[FPos] != '\'' && FText[FPos] != '\r' && FText[FPos] != '\n') ++FPos;
        std::string_view raw = FText.substr(run, FPos - run);
        if (IsAscii(raw)) FString.append(raw);
        else if (FUtf8) DecodeUtf8(raw, FString);
        else DecodeCodePage(raw, FCodePage, FString);
        if (FPos >= n || FText[FPos] != '\'') FailAt(FPos, "a closing quote before the end of the line");
        ++FPos;
        if (FPos < n && FText[FPos] == '\'') {
          FString.push_back('\'');
          ++FPos;
          continue;
        }
        break;
      }
    } else if (FPos < n && FText[FPos] == '#') {
      ++FPos;
      std::size_t digits = FPos;
      std::uint32_t code = 0;
      bool hex = FPos < n && FText[FPos] == '$';
      if (hex) digits = ++FPos;
      for (; FPos < n; ++FPos) {
        int d = hex ? HexValue(FText[FPos]) : (Is(FText[FPos], kDigit) ? FText[FPos] - '0' : -1);
        if (d < 0) break;
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
        if (code > 0x10FFFF) FailAt(digits, "a character code of at most 1114111");
      }
      if (FPos == digits) FailAt(FPos, "a character code after '#'");
      if (code >= 0xD800 && code <= 0xDFFF) FSurrogates = true;
      if (code > 127) FWide = true;
      AppendCodePoint(FString, code);
    } else {
      break;
    }
  }
  FToken = Token::String;
}

TFormObjectHeader TextFormReader::ReadObjectBegin() {
  TFormObjectHeader h;
  switch (StructureKeyword()) {
    case Keyword::Inherited: h.Flags.Include(ffInherited); break;
    case Keyword::Inline: h.Flags.Include(ffInline); break;
    case Keyword::Object: break;
    default: Fail("'object', 'inherited' or 'inline'");
  }
  Enter();
  NextToken();
  if (FToken != Token::Symbol) Fail("an object name or class name");
  h.ClassName = ShortName(Symbol(), "a class name");
  NextToken();
  if (IsChar(':')) {
    NextToken();
    if (FToken != Token::Symbol) Fail("a class name after ':'");
    h.Name = h.ClassName;
    h.ClassName = ShortName(Symbol(), "a class name");
    NextToken();
  }
  if (IsChar('[')) {
    NextToken();
    std::size_t at = FTokenStart;
    std::int64_t pos = ReadOrder("a child position");
    if (pos < std::numeric_limits<int>::min() || pos > std::numeric_limits<int>::max())
      FailAt(at, "a child position within the range of int");
    h.ChildPos = static_cast<int>(pos);
    h.ChildPosType = IntegerTypeFor(pos);
    h.Flags.Include(ffChildPos);
  }
  FScopes.push_back(Scope::Properties);
  return h;
}

bool TextFormReader::EndOfList() {
  switch (FScopes.empty() ? Scope::Children : FScopes.back()) {
    case Scope::Properties: return FToken != Token::Symbol || StartsObject() || IsKeyword(Keyword::End);
    case Scope::Children: return !StartsObject();
    case Scope::List:
      if (IsChar(')')) return true;
      if (FToken == Token::End) Fail("')' to end the list");
      // Null is the byte that ends a list in the binary form: a list cannot hold it.
      if (FToken == Token::Symbol && SameTextAscii(Symbol(), "Null")) Fail("a list item other than Null");
      return false;
    case Scope::Collection: return IsChar('>');
    case Scope::Item:
      if (IsKeyword(Keyword::End)) return true;
      if (FToken != Token::Symbol) Fail("a property name or 'end'");
      return false;
  }
  return true;
}

void TextFormReader::ReadPropertiesEnd() { FScopes.back() = Scope::Children; }

void TextFormReader::ReadObjectEnd() {
  if (!IsKeyword(Keyword::End)) Fail("a property, a child object or 'end'");
  FScopes.pop_back();
  Leave();
  if (!FScopes.empty()) {
    NextToken();
    return;
  }
  // Nothing may follow the root's "end": a stray "end" would otherwise close the root early and
  // drop every object after it without a word.
  NextToken();
  if (FToken != Token::End) Fail("the end of the text after the root object's 'end'");
}

std::string_view TextFormReader::ShortName(std::string_view name, std::string_view what) const {
  if (name.size() > 255) FailAt(FTokenStart, std::string(what) + " of at most 255 bytes");
  return name;
}

std::int64_t TextFormReader::IntegerToken() const {
  if (FNumberError) Fail(FNumberError);
  return FInteger;
}

std::int64_t TextFormReader::ReadOrder(std::string_view what) {
  if (FToken != Token::Integer) Fail(what);
  std::int64_t value = IntegerToken();
  NextToken();
  Expect(']', "']'");
  return value;
}

std::string_view TextFormReader::ReadPropName() {
  if (FToken != Token::Symbol) Fail("a property name");
  std::size_t at = FTokenStart;
  std::string_view name = Symbol();
  NextToken();
  if (IsChar('.')) {
    FName.assign(name);
    while (IsChar('.')) {
      NextToken();
      if (FToken != Token::Symbol) Fail("a name after '.'");
      FName += '.';
      FName.append(Symbol());
      NextToken();
    }
    name = FName;
  }
  if (name.size() > 255) FailAt(at, "a property name of at most 255 bytes");
  if (!IsChar('='))
    FailSaying(FTokenStart, "'=' expected after the property name that starts line " + std::to_string(LineOf(at)));
  NextToken();
  return name;
}

TValueType TextFormReader::NextValue() {
  if (FStringTaken) return FStringType;
  switch (FToken) {
    case Token::Symbol: {
      const std::string_view s = Symbol();
      if (SameTextAscii(s, "true")) return vaTrue;
      if (SameTextAscii(s, "false")) return vaFalse;
      if (SameTextAscii(s, "nil")) return vaNil;
      if (SameTextAscii(s, "null")) return vaNull;
      return vaIdent;
    }
    case Token::String: TakeString(); return FStringType;
    case Token::Integer: return IntegerTypeFor(IntegerToken());
    case Token::Float:
      switch (FFloatSuffix) {
        case 's': return vaSingle;
        case 'f': return vaDouble;
        case 'd': return vaDate;
        case 'c': return vaCurrency;
        default: return vaExtended;
      }
    case Token::Char:
      switch (FChar) {
        case '[': return vaSet;
        case '(': return vaList;
        case '{': return vaBinary;
        case '<': return vaCollection;
        default: break;
      }
      break;
    case Token::End: break;
  }
  Fail("a property value");
}

void TextFormReader::TakeString() {
  FValue.swap(FString);
  bool surrogates = FSurrogates, wide = FWide;
  NextToken();
  while (IsChar('+')) {
    NextToken();
    if (FToken != Token::String) Fail("a string after '+'");
    FValue += FString;
    surrogates = surrogates || FSurrogates;
    wide = wide || FWide;
    NextToken();
  }
  if (surrogates) JoinSurrogatePairs(FValue);
  FStringType = StringKind(FValue, wide);
  FStringTaken = true;
}

TValueType TextFormReader::StringKind(std::string_view text, bool wide) {
  // A character written as #n above 127 makes the string wide. Without one, the string is the
  // code page's bytes as the file has them, and stays 8-bit; a file in UTF-8 (with its byte
  // order mark) holds characters, which take the conventional kind in the code page.
  if (wide) return vaWString;
  if (FUtf8) return StringTypeFor(text, FCodePage);
  std::size_t bytes = text.size();
  if (!IsAscii(text)) {
    FScratch.clear();
    EncodeCodePage(text, FCodePage, FScratch, true);
    bytes = FScratch.size();
  }
  return bytes <= 255 ? vaString : vaLString;
}

TValueType TextFormReader::ReadString(std::string& out) {
  if (!FStringTaken) {
    if (FToken != Token::String) Fail("a string");
    TakeString();
  }
  FStringTaken = false;
  out.swap(FValue);
  return FStringType;
}

std::string_view TextFormReader::ReadIdent() {
  if (FToken != Token::Symbol) Fail("an identifier");
  std::string_view ident = ShortName(Symbol(), "an identifier");
  NextToken();
  return ident;
}

bool TextFormReader::ReadBoolean() {
  TValueType kind = FToken == Token::Symbol ? NextValue() : vaNull;
  if (kind != vaTrue && kind != vaFalse) Fail("a boolean");
  ReadIdent();
  return kind == vaTrue;
}

std::int64_t TextFormReader::ReadInteger(TValueType& kind) {
  if (FToken != Token::Integer) Fail("an integer");
  const std::int64_t value = IntegerToken();
  kind = IntegerTypeFor(value);
  NextToken();
  return value;
}

template <class T>
void TextFormReader::ParseFloat(char suffix, T& value, std::string_view kind) {
  if (FToken != Token::Float || FFloatSuffix != suffix) Fail("a number");
  const char* first = FText.data() + FTokenStart;
  const char* last = FText.data() + FTokenEnd - (FFloatSuffix ? 1 : 0);
  auto r = std::from_chars(first, last, value);
  if (r.ec == std::errc::result_out_of_range) Fail("a number within the range of " + std::string(kind));
  if (r.ec != std::errc() || r.ptr != last) Fail("a number");
}

float TextFormReader::ReadSingle() {
  float f = 0;
  ParseFloat('s', f, "single");
  NextToken();
  return f;
}

double TextFormReader::ReadDouble() {
  double d = 0;
  ParseFloat('f', d, "double");
  NextToken();
  return d;
}

double TextFormReader::ReadDate() {
  double d = 0;
  ParseFloat('d', d, "date");
  NextToken();
  return d;
}

std::int64_t TextFormReader::ReadCurrency() {
  if (FToken != Token::Float || FFloatSuffix != 'c') Fail("a number");
  // The text holds the stored amount times 10000; a whole number is taken exactly.
  const char* first = FText.data() + FTokenStart;
  const char* last = FText.data() + FTokenEnd - 1;
  std::int64_t scaled = 0;
  auto r = std::from_chars(first, last, scaled);
  if (r.ec != std::errc() || r.ptr != last) {
    long double v = 0;
    ParseFloat('c', v, "currency");
    v = std::nearbyint(v);
    if (!(v >= -9223372036854775808.0L && v < 9223372036854775808.0L)) Fail("a number within the range of currency");
    scaled = static_cast<std::int64_t>(v);
  }
  NextToken();
  return scaled;
}

TExtendedBytes TextFormReader::ReadExtended() {
  if (FToken != Token::Float || FFloatSuffix != 0) Fail("a number");
  const char* first = FText.data() + FTokenStart;
  long double v = 0;
  if (!ParseExtendedNumber(std::string_view(first, FTokenEnd - FTokenStart), v)) {
    ParseFloat(0, v, "extended");  // tells a malformed number from one out of range
    Fail("a number within the range of extended");
  }
  NextToken();
  return ExtendedFromLongDouble(v);
}

void TextFormReader::ReadSetBegin() {
  if (!IsChar('[')) Fail("a set");
  NextToken();
  FSetFirst = true;
}

std::string_view TextFormReader::ReadSetElement() {
  if (!FSetFirst || IsChar(']')) {
    if (IsChar(']')) {
      NextToken();
      return {};
    }
    Expect(',', "',' or ']'");
  }
  FSetFirst = false;
  std::string_view element;
  switch (FToken) {
    case Token::Symbol: element = Symbol(); break;
    case Token::Integer:
      // In decimal, however the text spelled it ($FF, 007), so that one value has one name.
      FSetElement = std::to_string(IntegerToken());
      element = FSetElement;
      break;
    case Token::String: {
      // A set of characters names its elements by code.
      std::size_t pos = 0;
      if (FString.empty()) Fail("a set element");
      FSetElement = '#';
      FSetElement += std::to_string(NextCodePoint(FString, pos));
      element = FSetElement;
      break;
    }
    default: Fail("a set element");
  }
  ShortName(element, "a set element");
  NextToken();
  return element;
}

std::string_view TextFormReader::ReadBinary() {
  if (!IsChar('{')) Fail("binary data");
  // Hex digits are read straight from the text: blanks and line ends may come between them.
  const std::size_t n = FText.size();
  std::size_t end = FText.find('}', FPos);
  if (end == std::string_view::npos) FailAt(n, "'}' to end the binary data");
  // At most one byte per two characters up to the brace: room for all of them, then trimmed.
  FBytes.resize((end - FPos) / 2);
  char* bytes = FBytes.data();
  int high = -1;
  for (;;) {
    if (FPos >= n) FailAt(FPos, "'}' to end the binary data");
    char c = FText[FPos];
    int v = HexValue(c);
    if (v >= 0 && high < 0 && FPos + 1 < n) {
      int low = HexValue(FText[FPos + 1]);
      if (low >= 0) {
        *bytes++ = static_cast<char>(v * 16 + low);
        FPos += 2;
        continue;
      }
    }
    if (c == '}') break;
    if (static_cast<unsigned char>(c) <= ' ') {
      ++FPos;
      continue;
    }
    if (v < 0) FailAt(FPos, "a hexadecimal digit or '}'");
    if (high < 0) {
      high = v;
    } else {
      *bytes++ = static_cast<char>(high * 16 + v);
      high = -1;
    }
    ++FPos;
  }
  if (high >= 0) FailAt(FPos, "an even number of hexadecimal digits before '}'");
  ++FPos;
  FBytes.resize(static_cast<std::size_t>(bytes - FBytes.data()));
  NextToken();
  return FBytes;
}

void TextFormReader::ReadListBegin() {
  if (!IsChar('(')) Fail("a list");
  Enter();
  NextToken();
  FScopes.push_back(Scope::List);
}

void TextFormReader::ReadListEnd() {
  if (!IsChar(')')) Fail("')' to end the list");
  FScopes.pop_back();
  Leave();
  NextToken();
}

std::size_t TextFormReader::CountListItems(std::size_t limit) const {
  if (!IsChar('(')) return 0;
  const std::size_t n = FText.size();
  std::size_t p = FPos;
  auto blanks = [&] {
    while (p < n && static_cast<unsigned char>(FText[p]) <= ' ') ++p;
  };
  auto opens = [](char c) { return c == '(' || c == '[' || c == '<' || c == '{'; };
  auto closes = [](char c) { return c == ')' || c == ']' || c == '>' || c == '}'; };
  // Steps over one item, or one piece of a string joined by '+': quoted runs and what adjoins
  // them, or anything in brackets (whose quotes may hold brackets). False when nothing could be
  // stepped over or a string or bracket is left open.
  auto item = [&] {
    const std::size_t start = p;
    int depth = 0;
    while (p < n) {
      const char c = FText[p];
      if (c == '\'') {
        ++p;
        while (p < n && FText[p] != '\'' && FText[p] != '\r' && FText[p] != '\n') ++p;
        if (p >= n || FText[p] != '\'') return false;
        ++p;
      } else if (opens(c)) {
        ++depth;
        ++p;
      } else if (closes(c)) {
        if (depth == 0) return p > start;
        ++p;
        if (--depth == 0) return true;
      } else if (depth == 0 && (static_cast<unsigned char>(c) <= ' ' || c == '+')) {
        return p > start;
      } else {
        ++p;
      }
    }
    return depth == 0 && p > start;
  };
  std::size_t count = 0;
  for (;;) {
    blanks();
    if (p >= n || FText[p] == ')' || ++count > limit || !item()) return count;
    for (blanks(); p < n && FText[p] == '+'; blanks()) {
      ++p;
      blanks();
      if (!item()) return count;
    }
  }
}

void TextFormReader::ReadCollectionBegin() {
  if (!IsChar('<')) Fail("a collection");
  Enter();
  NextToken();
  FScopes.push_back(Scope::Collection);
}

std::optional<std::int64_t> TextFormReader::ReadCollectionItemBegin(TValueType* orderType) {
  if (!IsKeyword(Keyword::Item)) Fail("'item' or '>'");
  NextToken();
  std::optional<std::int64_t> order;
  if (IsChar('[')) {
    NextToken();
    order = ReadOrder("an order value");
  }
  if (orderType) *orderType = order ? IntegerTypeFor(*order) : vaNull;
  Enter();
  FScopes.push_back(Scope::Item);
  return order;
}

void TextFormReader::ReadCollectionItemEnd() {
  if (!IsKeyword(Keyword::End)) Fail("a property name or 'end'");
  FScopes.pop_back();
  Leave();
  NextToken();
}

void TextFormReader::ReadCollectionEnd() {
  if (!IsChar('>')) Fail("'item' or '>'");
  FScopes.pop_back();
  Leave();
  NextToken();
}

namespace {
// Lines counted on from the last place asked, since the walk asks them in the order of the text:
// counting each from the start would take time in the square of the text's length.
class LineCounter {
 public:
  explicit LineCounter(std::string_view text) : FText(text) {}
  std::size_t LineOf(std::size_t offset) {
    for (; FPos < offset && FPos < FText.size(); ++FPos)
      if (EndsLine(FText, FPos)) ++FLine;
    return FLine;
  }

 private:
  std::string_view FText;
  std::size_t FPos = 0;
  std::size_t FLine = 1;
};

void ObjectLines(TextFormReader& r, LineCounter& counter, std::vector<std::vector<std::size_t>>& lines) {
  lines.emplace_back(1, counter.LineOf(r.offset()));
  const std::size_t object = lines.size() - 1;
  r.ReadObjectBegin();
  while (!r.EndOfList()) {
    lines[object].push_back(counter.LineOf(r.offset()));
    r.ReadPropName();
    r.SkipValue();
  }
  r.ReadPropertiesEnd();
  while (!r.EndOfList()) ObjectLines(r, counter, lines);
  r.ReadObjectEnd();
}
}  // namespace

std::vector<std::vector<std::size_t>> TextObjectLines(std::string_view text, TCodePage codePage) {
  std::vector<std::vector<std::size_t>> lines;
  try {
    TextFormReader r(text, codePage);
    LineCounter counter(text);
    r.ReadSignature();
    ObjectLines(r, counter, lines);
  } catch (const EReadError&) {
    lines.clear();
  }
  return lines;
}
