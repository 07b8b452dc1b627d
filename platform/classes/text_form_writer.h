#pragma once
// Writes the text form of a form file, value by value from a binary stream: the text is the
// binary stream converted, so every value kind has exactly one spelling here and
// TextFormReader reads each back to the same bytes.
//
// The spelling follows the established conventions of the text form:
//  - two blanks of indentation per level, lines ended by CR LF;
//  - strings in single quotes, with a quote and every character below a blank or above 127
//    written as #n (n the character's code point); strings longer than 64 characters start
//    on a line of their own and are split every 64 characters into pieces joined by " +";
//  - binary data in braces as upper-case hex, 32 bytes a line when there are 32 or more;
//  - vaExtended in fixed notation with 16 significant digits and 18 decimals, vaDouble the
//    same with the suffix f; vaSingle (suffix s) and vaDate (suffix d) with 15 significant
//    digits; vaCurrency as the stored amount times 10000 with the suffix c. A number that
//    those digits would not give back exactly is written with as many digits as it needs.

#include <cstring>
#include <string>
#include <string_view>

#include "platform/classes/binary_form_reader.h"

class TextFormWriter {
 public:
  // Appends to `out`, which nobody else may change while the writer lives.
  explicit TextFormWriter(std::string& out);

  // Converts one object with its properties and children; the reader stands at the object's
  // prefix or class name.
  void WriteObject(BinaryFormReader& reader);
  // One value, at the current indentation.
  void WriteValue(BinaryFormReader& reader);

 private:
  // Appends through a raw pointer: the string is kept sized a little ahead of what has been
  // written, so that each of the many small appends is a bounds check and a copy.
  class Output {
   public:
    explicit Output(std::string& s) : FString(s), FLength(s.size()) {}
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
    void Finish() { FString.resize(FLength); }

   private:
    char* Room(std::size_t n) {
      if (FString.size() - FLength < n) Grow(n);
      return FString.data() + FLength;
    }
    void Grow(std::size_t n);

    std::string& FString;
    std::size_t FLength;
  };

  void ConvertObject(BinaryFormReader& reader);
  void ConvertValue(BinaryFormReader& reader);
  void Indent();
  void NewLine();
  void WriteProperty(BinaryFormReader& reader);
  void WriteQuotedString(std::string_view text);
  void WriteBinary(std::string_view bytes);
  void WriteInteger(std::int64_t value);
  void AppendNumber(const std::string& number, char suffix);

  Output FOut;
  int FLevel = 0;
  std::string FText;  // reused for each string value
};
