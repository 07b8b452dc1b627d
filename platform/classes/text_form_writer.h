#pragma once
// The text form's writer driver (form_drivers.h). TextFormReader reads every value written here
// back to the same value, and to the same kind but for what the text cannot tell apart:
//  - a UTF-8 string (vaUTF8String) is spelled as a wide one and reads back as vaWString;
//  - a wide or UTF-8 string with no character above 127 (the empty one, say) reads back as the
//    8-bit kind of its length;
//  - an integer reads back as the narrowest kind that holds it, and so does a collection
//    item's order or a child position.
// So binary to binary keeps every type byte only when copied straight (FormBinaryToBinary).
//
// The spelling follows the established conventions of the text form:
//  - two blanks of indentation per level, lines ended by CR LF;
//  - strings in single quotes, with a quote and every character below a blank written as #n (n
//    the character's code point); so is every character above 127 of a wide or UTF-8 string,
//    while those of an 8-bit string stand in the quotes as the code page's bytes. So a string
//    reads back wide exactly when it holds a #n above 127 (TextFormReader). Strings longer than
//    64 characters start on a line of their own and are split every 64 characters into pieces
//    joined by " +";
//  - binary data in braces as upper-case hex, 32 bytes a line when there are 32 or more;
//  - vaExtended in fixed notation with 16 significant digits and 18 decimals, vaDouble the
//    same with the suffix f; vaSingle (suffix s) and vaDate (suffix d) with 15 significant
//    digits; vaCurrency as the stored amount times 10000 with the suffix c. A number that
//    those digits would not give back exactly is written with as many digits as it needs.

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/form_drivers.h"

class TextFormWriter final : public TAbstractObjectWriter {
 public:
  // Appends to `out`, which nobody else may change until Finish or the writer's end. The code
  // page is the one whose 8-bit strings it takes, as the binary writer does.
  explicit TextFormWriter(std::string& out, TCodePage codePage = TCodePage::Windows1252);
  // Hands what is written to drain in pieces of about a megabyte, `out` serving as the buffer, so
  // that a large form is never held whole; Finish hands the rest.
  using TDrain = std::function<void(std::string_view piece)>;
  TextFormWriter(std::string& out, TCodePage codePage, TDrain drain);
  ~TextFormWriter() override { Finish(); }
  // Cuts `out` back to what has been written (with a drain: hands it over and empties `out`).
  void Finish() { FOut.Finish(); }

  TCodePage CodePage() const override { return FCodePage; }
  void WriteSignature() override {}  // the text form has none
  // A name, class name or property name must read back as one (dotted) identifier; one that
  // would not is refused with ENameNotWritable.
  void WriteObjectBegin(TFilerFlags flags, std::optional<std::int64_t> childPos, std::string_view className,
                        std::string_view name, TValueType childPosType = vaNull) override;
  void WritePropertiesEnd() override {}
  void WriteObjectEnd() override;
  void WritePropName(std::string_view name) override;

  void WriteListBegin() override;
  void WriteListEnd() override;
  void WriteCollectionBegin() override;
  void WriteCollectionItemBegin(std::optional<std::int64_t> order = std::nullopt,
                                TValueType orderType = vaNull) override;
  void WriteCollectionItemEnd() override;
  void WriteCollectionEnd() override;
  using TAbstractObjectWriter::WriteExtended;
  using TAbstractObjectWriter::WriteInteger;
  using TAbstractObjectWriter::WriteString;
  void WriteInteger(std::int64_t value, TValueType kind) override;
  void WriteExtended(const TExtendedBytes& bytes) override;
  void WriteDouble(double value) override;
  void WriteSingle(float value) override;
  void WriteCurrency(std::int64_t scaledBy10000) override;
  void WriteDate(double value) override;
  void WriteBoolean(bool value) override;
  void WriteNil() override;
  void WriteNull() override;
  void WriteString(std::string_view text, TValueType kind) override;
  void WriteIdent(std::string_view ident) override;
  void WriteBinary(std::string_view bytes) override;
  void WriteSetBegin() override;
  void WriteSetElement(std::string_view element) override;
  void WriteSetEnd() override;

 private:
  // Appends through a raw pointer: the string is kept sized a little ahead of what has been
  // written, so that each of the many small appends is a bounds check and a copy.
  class Output {
   public:
    Output(std::string& s, TDrain drain) : FString(s), FLength(s.size()), FDrain(std::move(drain)) {}
    void operator+=(char c) {
      *Room(1) = c;
      ++FLength;
    }
    void operator+=(std::string_view v) { append(v.data(), v.size()); }
    void append(const char* p, std::size_t n) {
      if (n == 0) return;
      std::memcpy(Room(n), p, n);
      FLength += n;
    }
    void append(std::size_t n, char c) {
      std::memset(Room(n), c, n);
      FLength += n;
    }
    // Indentation is short: one fixed-size copy of blanks, of which the next write overwrites
    // what is not needed, costs less than a call to memset.
    void AppendBlanks(std::size_t n) {
      static constexpr char kBlanks[64] = {
          ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
          ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
          ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
      if (n > sizeof kBlanks) {
        append(n, ' ');
        return;
      }
      std::memcpy(Room(sizeof kBlanks), kBlanks, sizeof kBlanks);
      FLength += n;
    }
    // Cuts the string back to what has been written.
    void Finish() {
      if (FDrain) Drain();
      FString.resize(FLength);
    }

   private:
    char* Room(std::size_t n) {
      if (FString.size() - FLength < n) Grow(n);
      return FString.data() + FLength;
    }
    void Grow(std::size_t n);
    void Drain() {
      if (FLength) FDrain(std::string_view(FString.data(), FLength));
      FLength = 0;
    }

    std::string& FString;
    std::size_t FLength;
    TDrain FDrain;
  };

  // A value starts on a line of its own inside a list and ends its line as a property's value.
  void BeginValue() {
    if (!FInList.empty() && FInList.back()) NewLine();
  }
  void EndValue() {
    if (FInList.empty() || !FInList.back()) FOut.append("\r\n", 2);
  }
  void Indent();
  void NewLine();
  void WriteQuotedString(std::string_view text, bool eightBit);
  void AppendInteger(std::int64_t value);
  void AppendNumber(const std::string& number, char suffix);

  Output FOut;
  TCodePage FCodePage;
  int FLevel = 0;
  std::vector<bool> FInList;  // per open list or collection item: whether it is a list
  bool FFirstElement = false;
  std::string FNumber;   // reused for each number
  std::string FScratch;  // reused for each 8-bit check
};
