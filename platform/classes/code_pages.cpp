#include "platform/classes/code_pages.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/classes/exceptions.h"

namespace {

constexpr char32_t kPlaceholderBase = 0xDC00;  // + byte, for bytes 0x80..0xFF

// The upper halves of the two table-driven code pages. The few bytes the code pages leave
// undefined map to the C1 control with the same number, as Windows itself does, so that every
// byte decodes and encodes back unchanged.
constexpr std::array<char16_t, 128> kWindows1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

constexpr std::array<char16_t, 128> kWindows1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// A single-byte code page's reverse table over the Basic Multilingual Plane (0 = no byte).
class SingleByteEncoder {
 public:
  explicit SingleByteEncoder(const std::array<char16_t, 128>& upper) : FBytes(0x10000, 0) {
    for (int i = 0; i < 128; ++i) FBytes[upper[i]] = static_cast<unsigned char>(0x80 + i);
  }
  unsigned char Byte(char32_t c) const { return c < 0x10000 ? FBytes[c] : 0; }

 private:
  std::vector<unsigned char> FBytes;
};

const SingleByteEncoder& Encoder1252() {
  static const SingleByteEncoder encoder(kWindows1252);
  return encoder;
}

const SingleByteEncoder& Encoder1251() {
  static const SingleByteEncoder encoder(kWindows1251);
  return encoder;
}

// GBK's double-byte part, taken once from the C library's converter. A pair is kept only when
// its character encodes back to that same pair, so decoding never loses the original bytes.
class GbkTables {
 public:
  static constexpr int kFirstLead = 0x81, kLastLead = 0xFE, kFirstTrail = 0x40, kLastTrail = 0xFE;
  static constexpr int kTrails = kLastTrail - kFirstTrail + 1;

  GbkTables() : FDecode((kLastLead - kFirstLead + 1) * kTrails, 0), FEncode(0x10000, 0) {
    iconv_t cd = iconv_open("UCS-4LE", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      FAvailable = false;
      return;
    }
    for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
      for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
        if (trail == 0x7F) continue;
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        unsigned char outBytes[8] = {};
        char* inPtr = in;
        char* outPtr = reinterpret_cast<char*>(outBytes);
        std::size_t inLeft = 2, outLeft = sizeof outBytes;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
            outLeft != 4)
          continue;
        char32_t c =
            outBytes[0] | (outBytes[1] << 8) | (outBytes[2] << 16) | (static_cast<char32_t>(outBytes[3]) << 24);
        if (c < 0x80 || c >= 0x10000 || (c >= 0xD800 && c <= 0xDFFF) || c == 0x20AC || FEncode[c] != 0) continue;
        FDecode[Index(lead, trail)] = static_cast<char16_t>(c);
        FEncode[c] = static_cast<std::uint16_t>((lead << 8) | trail);
      }
    }
    iconv_close(cd);
  }

  bool Available() const { return FAvailable; }
  char16_t Decode(int lead, int trail) const {
    if (trail < kFirstTrail || trail > kLastTrail) return 0;
    return FDecode[Index(lead, trail)];
  }
  std::uint16_t Encode(char32_t c) const { return c < 0x10000 ? FEncode[c] : 0; }

 private:
  static std::size_t Index(int lead, int trail) {
    return static_cast<std::size_t>(lead - kFirstLead) * kTrails + static_cast<std::size_t>(trail - kFirstTrail);
  }

  bool FAvailable = true;
  std::vector<char16_t> FDecode;
  std::vector<std::uint16_t> FEncode;
};

const GbkTables& Gbk() {
  static const GbkTables tables;
  if (!tables.Available()) throw EConvertError("The GBK code page is not available on this system (iconv)");
  return tables;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed sequence at `p` (0 when there is none); `surrogates` allows the
// three-byte forms of U+D800..U+DFFF.
std::size_t SequenceLength(const unsigned char* p, std::size_t left, bool surrogates, char32_t& cp) {
  unsigned char b = p[0];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  if (b >= 0xC2 && b <= 0xDF) {
    if (left < 2 || !IsContinuation(p[1])) return 0;
    cp = ((b & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    return 2;
  }
  if (b >= 0xE0 && b <= 0xEF) {
    if (left < 3 || !IsContinuation(p[1]) || !IsContinuation(p[2])) return 0;
    if (b == 0xE0 && p[1] < 0xA0) return 0;
    if (b == 0xED && p[1] >= 0xA0 && !surrogates) return 0;
    cp = ((b & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (left < 4 || !IsContinuation(p[1]) || !IsContinuation(p[2]) || !IsContinuation(p[3])) return 0;
    if (b == 0xF0 && p[1] < 0x90) return 0;
    if (b == 0xF4 && p[1] >= 0x90) return 0;
    cp = ((b & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    return 4;
  }
  return 0;
}

bool IsPlaceholder(char32_t c) { return c >= kPlaceholderBase + 0x80 && c <= kPlaceholderBase + 0xFF; }
bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void DecodeSingleByte(std::string_view bytes, const std::array<char16_t, 128>& upper, std::string& out) {
  std::size_t i = 0, n = bytes.size();
  while (i < n) {
    std::size_t start = i;
    while (i < n && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
    out.append(bytes.data() + start, i - start);
    if (i < n) AppendCodePoint(out, upper[static_cast<unsigned char>(bytes[i++]) - 0x80]);
  }
}

void DecodeGbk(std::string_view bytes, std::string& out) {
  const GbkTables& gbk = Gbk();
  std::size_t i = 0, n = bytes.size();
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
    } else if (b == 0x80) {
      AppendCodePoint(out, 0x20AC);
      ++i;
    } else if (b <= GbkTables::kLastLead && i + 1 < n) {
      char16_t c = gbk.Decode(b, static_cast<unsigned char>(bytes[i + 1]));
      if (c != 0) {
        AppendCodePoint(out, c);
        i += 2;
      } else {
        AppendCodePoint(out, kPlaceholderBase + b);
        ++i;
      }
    } else {
      AppendCodePoint(out, kPlaceholderBase + b);
      ++i;
    }
  }
}

}  // namespace

std::optional<TCodePage> CodePageFromNumber(int number) {
  switch (number) {
    case 1252: return TCodePage::Windows1252;
    case 1251: return TCodePage::Windows1251;
    case 936: return TCodePage::GBK;
    case 65001: return TCodePage::UTF8;
    default: return std::nullopt;
  }
}

std::string_view CodePageName(TCodePage codePage) {
  switch (codePage) {
    case TCodePage::Windows1252: return "Windows-1252";
    case TCodePage::Windows1251: return "Windows-1251";
    case TCodePage::GBK: return "GBK";
    case TCodePage::UTF8: return "UTF-8";
  }
  return "unknown";
}

bool IsAscii(std::string_view bytes) {
  // Eight bytes at a time: the strings of a form are mostly short and plain.
  std::size_t i = 0, n = bytes.size();
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  return true;
}

void DecodeCodePage(std::string_view bytes, TCodePage codePage, std::string& out) {
  if (IsAscii(bytes)) {
    out.append(bytes);
    return;
  }
  switch (codePage) {
    case TCodePage::Windows1252: DecodeSingleByte(bytes, kWindows1252, out); return;
    case TCodePage::Windows1251: DecodeSingleByte(bytes, kWindows1251, out); return;
    case TCodePage::GBK: DecodeGbk(bytes, out); return;
    case TCodePage::UTF8: DecodeUtf8(bytes, out); return;
  }
}

bool EncodeCodePage(std::string_view text, TCodePage codePage, std::string& out, bool placeholdersAllowed) {
  std::size_t pos = 0, n = text.size();
  while (pos < n) {
    std::size_t start = pos;
    while (pos < n && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
    out.append(text.data() + start, pos - start);
    if (pos >= n) break;
    std::size_t charStart = pos;
    char32_t c = NextCodePoint(text, pos);
    if (IsPlaceholder(c)) {
      if (!placeholdersAllowed) return false;
      out.push_back(static_cast<char>(c - kPlaceholderBase));
      continue;
    }
    switch (codePage) {
      case TCodePage::Windows1252:
      case TCodePage::Windows1251: {
        unsigned char b = (codePage == TCodePage::Windows1252 ? Encoder1252() : Encoder1251()).Byte(c);
        if (b == 0) return false;
        out.push_back(static_cast<char>(b));
        break;
      }
      case TCodePage::GBK: {
        if (c == 0x20AC) {
          out.push_back(static_cast<char>(0x80));
          break;
        }
        std::uint16_t pair = Gbk().Encode(c);
        if (pair == 0) return false;
        out.push_back(static_cast<char>(pair >> 8));
        out.push_back(static_cast<char>(pair & 0xFF));
        break;
      }
      case TCodePage::UTF8:
        if (IsSurrogate(c)) return false;
        out.append(text.data() + charStart, pos - charStart);
        break;
    }
  }
  return true;
}

bool FitsCodePage(std::string_view text, TCodePage codePage) {
  if (IsAscii(text)) return true;
  std::string scratch;
  scratch.reserve(text.size());
  return EncodeCodePage(text, codePage, scratch, false);
}

char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
  char32_t cp = 0;
  std::size_t len = SequenceLength(p, text.size() - pos, true, cp);
  if (len == 0) {
    ++pos;
    return kPlaceholderBase + p[0];
  }
  pos += len;
  return cp;
}

namespace {

// Letters and digits beyond ASCII by the C library's Unicode tables; without them (no UTF-8
// locale), any character beyond ASCII but a surrogate counts as a letter.
locale_t UnicodeCharacters() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return locale;
}

bool IsUnicodeLetterOrDigit(char32_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  const locale_t locale = UnicodeCharacters();
  return locale ? iswalnum_l(static_cast<wint_t>(c), locale) != 0 : c <= 0x10FFFF;
}

}  // namespace

bool IsIdentifierStart(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  // The Unicode digits count among the letters, as the C library classes them.
  return IsUnicodeLetterOrDigit(c);
}

bool IsIdentifierPart(char32_t c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

std::size_t IdentifierCharLength(std::string_view text, std::size_t pos, bool first) {
  if (pos >= text.size()) return 0;
  std::size_t next = pos;
  const char32_t c = NextCodePoint(text, next);
  return (first ? IsIdentifierStart(c) : IsIdentifierPart(c)) ? next - pos : 0;
}

bool IsIdentifier(std::string_view text) {
  // Most names are ASCII throughout: those are told byte by byte, the rest character by
  // character from the first byte past ASCII on.
  auto letter = [](unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_'; };
  std::size_t pos = 0;
  for (; pos < text.size(); ++pos) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b >= 0x80) break;
    if (!letter(b) && (pos == 0 || b < '0' || b > '9')) return false;
  }
  if (pos == text.size()) return pos > 0;
  for (std::size_t length = 0; pos < text.size(); pos += length)
    if ((length = IdentifierCharLength(text, pos, pos == 0)) == 0) return false;
  return true;
}

void AppendCodePoint(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    char b[2] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(b, 2);
  } else if (c < 0x10000) {
    char b[3] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (c & 0x3F))};
    out.append(b, 3);
  } else {
    char b[4] = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                 static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(b, 4);
  }
}

void DecodeUtf8(std::string_view bytes, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0, n = bytes.size();
  while (i < n) {
    std::size_t start = i;
    // Well-formed runs are copied as they are; only a broken byte costs a placeholder.
    while (i < n) {
      char32_t cp;
      std::size_t len = SequenceLength(p + i, n - i, false, cp);
      if (len == 0) break;
      i += len;
    }
    out.append(bytes.data() + start, i - start);
    if (i < n) AppendCodePoint(out, kPlaceholderBase + p[i++]);
  }
}

void EncodeUtf8(std::string_view text, std::string& out) {
  std::size_t pos = 0, n = text.size();
  while (pos < n) {
    std::size_t start = pos;
    char32_t c = NextCodePoint(text, pos);
    if (IsPlaceholder(c) && pos - start == 3) out.push_back(static_cast<char>(c - kPlaceholderBase));
    else if (IsPlaceholder(c)) out.push_back(text[start]);  // a stray byte of the internal text itself
    else out.append(text.data() + start, pos - start);
  }
}

void DecodeUtf16LE(const unsigned char* units, std::size_t count, std::string& out) {
  for (std::size_t i = 0; i < count; ++i) {
    char32_t u = units[2 * i] | (units[2 * i + 1] << 8);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count) {
      char32_t v = units[2 * i + 2] | (units[2 * i + 3] << 8);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        AppendCodePoint(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendCodePoint(out, u);
  }
}

std::size_t EncodeUtf16LE(std::string_view text, std::string& out) {
  std::size_t pos = 0, n = text.size(), units = 0;
  auto put = [&](char32_t u) {
    char b[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    out.append(b, 2);
    ++units;
  };
  while (pos < n) {
    char32_t c = NextCodePoint(text, pos);
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return units;
}

TUtf16Measure MeasureUtf16(std::string_view text) {
  TUtf16Measure m;
  std::size_t pos = 0, n = text.size();
  while (pos < n) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      ++m.Units;
      continue;
    }
    char32_t c = NextCodePoint(text, pos);
    m.Units += c >= 0x10000 ? 2 : 1;
    if (IsSurrogate(c)) m.LoneSurrogate = true;
  }
  return m;
}
