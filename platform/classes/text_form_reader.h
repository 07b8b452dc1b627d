#pragma once
// The text form's reader driver (form_drivers.h).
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
// Line ends CR LF, LF or lone CR; a final newline is optional. A string that holds a #n above
// 127 is wide (vaWString); any other is 8-bit, vaString or past 255 bytes vaLString: characters
// typed into quotes are the reader's code page's bytes. A file that starts with a UTF-8 byte
// order mark holds UTF-8 characters in quotes instead, and a string of such a file without a #n
// above 127 takes the conventional kind in the code page (StringTypeFor). An integer is of the
// narrowest kind that holds it. What follows the root's "end" is not read.
//
// Errors throw EReadError with what was expected and the line and column; nesting of objects,
// lists and collections is limited to kMaxFormNesting levels.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/code_pages.h"
#include "platform/classes/form_drivers.h"

// Reads a whole number text as the text form spells an extended (digits, point, exponent, or
// INF / -INF / NAN) into the nearest long double, subnormal values included; false when the
// text is not a number or is beyond the range of extended.
bool ParseExtendedNumber(std::string_view text, long double& value);

// The lines of each object of a form's text, in stream order (the root first): the object's own,
// then its properties' in order; for messages about what was read from its binary form. Empty
// when the text does not read.
std::vector<std::vector<std::size_t>> TextObjectLines(std::string_view text,
                                                      TCodePage codePage = TCodePage::Windows1252);

class TextFormReader final : public TAbstractObjectReader {
 public:
  // The reader keeps a view: the text must outlive it.
  explicit TextFormReader(std::string_view text, TCodePage codePage = TCodePage::Windows1252);

  // Whether the text started with a UTF-8 byte order mark.
  bool HasUtf8Bom() const { return FUtf8; }
  // The line (from 1) of an offset into the text, and where that line starts.
  std::size_t LineOf(std::size_t offset, std::size_t* lineStart = nullptr) const;

  // Told now and then, as the reader goes on, where its current token starts: it reads the text
  // before that again only for a message, or through a copy made before. So a reading of a large
  // text may let go of what lies behind it (InputBytes::Release). A clone tells nothing.
  void OnReadThrough(std::function<void(std::size_t offset)> told);

  std::unique_ptr<TAbstractObjectReader> Clone() const override;
  // Offsets are into the text; errors give them as line and column.
  std::size_t offset() const override { return FTokenStart; }
  [[noreturn]] void FailAt(std::size_t offset, std::string_view expected) const override;

  // Takes the first token: the text has no signature.
  void ReadSignature() override { NextToken(); }
  TFormObjectHeader ReadObjectBegin() override;
  bool EndOfList() override;
  std::string_view ReadPropName() override;
  void ReadPropertiesEnd() override;
  void ReadObjectEnd() override;

  TValueType NextValue() override;
  void ReadListBegin() override;
  void ReadListEnd() override;
  void ReadCollectionBegin() override;
  std::optional<std::int64_t> ReadCollectionItemBegin(TValueType* orderType = nullptr) override;
  void ReadCollectionItemEnd() override;
  void ReadCollectionEnd() override;
  using TAbstractObjectReader::ReadInteger;
  using TAbstractObjectReader::ReadString;
  std::int64_t ReadInteger(TValueType& kind) override;
  TExtendedBytes ReadExtended() override;
  double ReadDouble() override;
  float ReadSingle() override;
  std::int64_t ReadCurrency() override;
  double ReadDate() override;
  bool ReadBoolean() override;
  TValueType ReadString(std::string& out) override;
  std::string_view ReadIdent() override;
  std::string_view ReadBinary() override;
  void ReadSetBegin() override;
  std::string_view ReadSetElement() override;
  // Counts by looking at the characters that shape values (quotes, brackets, '+' joining strings
  // and the blanks between items), reading none of the values.
  std::size_t CountListItems(std::size_t limit) const override;

 private:
  enum class Token { End, Symbol, String, Integer, Float, Char };
  // The symbols that shape the text; each may also name a property.
  enum class Keyword { None, Object, Inherited, Inline, End, Item };
  // What the reader stands in, for EndOfList.
  enum class Scope { Properties, Children, List, Collection, Item };

  void NextToken();
  // The bytes of the identifier character at pos (a start one when `first`), 0 for none.
  std::size_t IdentifierLength(std::size_t pos, bool first) const;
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
  std::string_view Symbol() const { return FText.substr(FTokenStart, FTokenEnd - FTokenStart); }

  // Joins a string value's pieces; the token after it is then the current one.
  void TakeString();
  TValueType StringKind(std::string_view text, bool wide);
  // Parses the float token of the given suffix into value.
  template <class T>
  void ParseFloat(char suffix, T& value, std::string_view kind);
  std::int64_t ReadOrder(std::string_view what);

  void Enter();
  void Leave() { --FDepth; }
  void Expect(char c, std::string_view what);
  std::string_view ShortName(std::string_view name, std::string_view what) const;
  [[noreturn]] void Fail(std::string_view expected) const;
  [[noreturn]] void FailSaying(std::size_t offset, std::string_view what) const;
  // The integer token's value; fails when the number was too long.
  std::int64_t IntegerToken() const;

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
  bool FWide = false;        // the string token holds a #n above 127
  std::int64_t FInteger = 0;
  const char* FNumberError = nullptr;  // why the number token is no integer, if it is none
  std::string FString;                 // the string token, as internal text
  std::string FValue;                  // a whole string value, pieces joined
  bool FStringTaken = false;           // FValue holds the string value that NextValue saw
  TValueType FStringType = vaString;
  std::string FName;        // a property name spelled with blanks around its dots
  std::string FBytes;       // binary data
  std::string FSetElement;  // a set element spelled as a number
  std::string FScratch;
  bool FSetFirst = false;
  std::vector<Scope> FScopes;
  std::function<void(std::size_t)> FReadThrough;
  std::size_t FNextTold = 0;  // the offset past which FReadThrough is told next
};
