#pragma once
// Reads the text form of a form file and writes it, value by value, to a binary stream: text
// to binary is this scanner driving a BinaryFormWriter, with no tree in between.
//
// What it accepts:
//   object Name: TClass ... end      also "inherited" and "inline"; "object TClass" unnamed;
//                                    "object Name: TClass [2]" with a child position
//   Name.Sub = value                 properties; keywords (object, end, item ...) may also be
//                                    property names, told apart by the "=" after them
//   values                           integers (also $FF hexadecimal); floats, with the
//                                    suffixes s (single), f (double), d (date), c (currency,
//                                    written as the amount times 10000), none (extended);
//                                    identifiers (dotted too: Form1.Button1); True, False,
//                                    nil, Null; strings 'it''s' with #13 / #$0D characters and
//                                    + between pieces across lines; (lists); [sets];
//                                    {binary hex}; <collections of "item [n] ... end">
// Line ends CR LF, LF or lone CR; a final newline is optional. Strings with characters that
// the 8-bit code page holds become vaString (vaLString past 255 bytes), others vaUTF8String
// or vaWString (StringTypeFor). Characters typed into quotes are in the code page of the
// options, or in UTF-8 when the file starts with a UTF-8 byte order mark.
//
// Errors throw EReadError with what was expected and the line and column; nesting of objects,
// lists and collections is limited to kMaxFormNesting levels.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/classes/binary_form_writer.h"
#include "platform/classes/code_pages.h"

// Reads a whole number text as the text form spells an extended (digits, point, exponent, or
// INF / -INF / NAN) into the nearest long double, subnormal values included; false when the
// text is not a number or is beyond the range of extended.
bool ParseExtendedNumber(std::string_view text, long double& value);

class TextFormReader {
 public:
  // The reader keeps a view: the text must outlive it.
  explicit TextFormReader(std::string_view text, TCodePage codePage = TCodePage::Windows1252);

  // Whether the text started with a UTF-8 byte order mark.
  bool HasUtf8Bom() const { return FUtf8; }

  // Converts the root object, with everything in it, to `out` (which has the signature
  // written already). What follows the root's "end" is not read.
  void ReadObject(BinaryFormWriter& out);

 private:
  enum class Token { End, Symbol, String, Integer, Float, Char };
  // The symbols that shape the text; each may also name a property.
  enum class Keyword { None, Object, Inherited, Inline, End, Item };

  void NextToken();
  void ScanNumber();
  void ScanString();
  void SkipBlanks();
  char PeekAfterBlanks() const;
  Keyword ClassifySymbol() const;
  // The keyword the current token is, unless an "=" after it makes it a property name.
  Keyword StructureKeyword() const;
  bool IsKeyword(Keyword k) const { return FKeyword == k && StructureKeyword() == k; }
  bool StartsObject() const {
    Keyword k = StructureKeyword();
    return k == Keyword::Object || k == Keyword::Inherited || k == Keyword::Inline;
  }
  bool IsChar(char c) const { return FToken == Token::Char && FChar == c; }

  void ConvertObject(BinaryFormWriter& out);
  void ConvertProperty(BinaryFormWriter& out);
  void ConvertValue(BinaryFormWriter& out);
  void ConvertString(BinaryFormWriter& out);
  void ConvertFloat(BinaryFormWriter& out);
  void ConvertSet(BinaryFormWriter& out);
  void ConvertBinary(BinaryFormWriter& out);
  void ConvertCollection(BinaryFormWriter& out);
  std::int64_t ConvertOrder(std::string_view what);

  void Enter();
  void Leave() { --FDepth; }
  void Expect(char c, std::string_view what);
  std::string_view ShortName(std::string_view name, std::string_view what) const;
  [[noreturn]] void Fail(std::string_view expected) const;
  [[noreturn]] void FailAt(std::size_t offset, std::string_view expected) const;

  std::string_view FText;
  std::size_t FBodyStart = 0;  // after a byte order mark
  std::size_t FPos = 0;
  TCodePage FCodePage;
  bool FUtf8 = false;
  int FDepth = 0;

  Token FToken = Token::End;
  Keyword FKeyword = Keyword::None;
  std::size_t FTokenStart = 0;
  std::size_t FTokenEnd = 0;
  char FChar = 0;
  char FFloatSuffix = 0;
  bool FSurrogates = false;  // the string token holds a #n surrogate
  std::int64_t FInteger = 0;
  std::string FString;  // the string token, as internal text
  std::string FValue;   // a whole string value, pieces joined
  std::string FName;    // a property name spelled with blanks around its dots
  std::string FBytes;   // binary data
};
