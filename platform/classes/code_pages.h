#pragma once
// Text encodings at the edge of the platform. Inside, text is UTF-8; form files hold 8-bit
// strings in a Windows code page, wide strings in UTF-16 and some strings in UTF-8.
//
// Internal text may carry two things that strict UTF-8 forbids, so that every byte of a file
// survives a round trip through it:
//  - a lone UTF-16 surrogate (from a wide string that holds one) is kept in the three-byte form
//    that UTF-8 would give its code point;
//  - a byte that the source encoding does not define becomes a placeholder, the lone surrogate
//    U+DC80 + (byte - 0x80), which encodes back to that byte in every 8-bit code page.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class TCodePage : std::uint16_t {
  Windows1252 = 1252,  // Western European; the default of form files
  Windows1251 = 1251,  // Cyrillic
  GBK = 936,           // Simplified Chinese, double-byte
  UTF8 = 65001,        // 8-bit strings that hold UTF-8
};

// The code page with this Windows number, if it is one of the supported ones.
std::optional<TCodePage> CodePageFromNumber(int number);
std::string_view CodePageName(TCodePage codePage);

// Appends the internal text of 8-bit `bytes` in `codePage`. Every byte sequence decodes, and
// EncodeCodePage with placeholders allowed gives the same bytes back.
void DecodeCodePage(std::string_view bytes, TCodePage codePage, std::string& out);

// Appends the 8-bit form of internal `text`. Returns false, with `out` partly appended, when a
// character has no form in the code page; a placeholder counts as such unless
// `placeholdersAllowed`, and then gives its byte.
bool EncodeCodePage(std::string_view text, TCodePage codePage, std::string& out, bool placeholdersAllowed);

// Whether every character of `text` has a form in the code page (placeholders do not).
bool FitsCodePage(std::string_view text, TCodePage codePage);

bool IsAscii(std::string_view bytes);

// The code point that starts at `pos` in internal text; `pos` moves past it. A byte that does
// not start a well-formed sequence gives its placeholder and moves one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

// Appends a code point (a lone surrogate in its three-byte form).
void AppendCodePoint(std::string& out, char32_t codePoint);

// Appends the internal text of strict UTF-8 `bytes` (a surrogate's three-byte form is not well
// formed there and decodes byte by byte to placeholders).
void DecodeUtf8(std::string_view bytes, std::string& out);

// Appends the bytes of internal text as UTF-8: placeholders give their bytes back, other
// characters their UTF-8 form.
void EncodeUtf8(std::string_view text, std::string& out);

// Appends the internal text of `count` little-endian UTF-16 units; a surrogate pair gives its
// character, a lone surrogate stays one.
void DecodeUtf16LE(const unsigned char* units, std::size_t count, std::string& out);

// Appends the little-endian UTF-16 form of internal text; returns the number of units.
std::size_t EncodeUtf16LE(std::string_view text, std::string& out);

// Identifiers as the compilers of form files take them: a letter or an underscore, then letters,
// digits and underscores, Unicode letters and digits included; in form files they are UTF-8.
bool IsIdentifierStart(char32_t c);
bool IsIdentifierPart(char32_t c);
// The length in bytes of the identifier character (a start one when `first`) that begins at `pos`
// of UTF-8 text, or 0 when none does.
std::size_t IdentifierCharLength(std::string_view text, std::size_t pos, bool first);
bool IsIdentifier(std::string_view text);

// The UTF-16 length of internal text, and whether it holds a lone surrogate (a placeholder is one).
struct TUtf16Measure {
  std::size_t Units = 0;
  bool LoneSurrogate = false;
};
TUtf16Measure MeasureUtf16(std::string_view text);
