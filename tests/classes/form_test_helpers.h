#pragma once
// Helpers of the form-file tests: bytes spelled readably, bytes shown as hex, a bare object.

#include <string>
#include <string_view>

#include "platform/classes/form_value.h"

namespace form_test {

// Bytes from a readable spelling: two-digit hex bytes and 'quoted text', separated by blanks.
inline std::string Bytes(std::string_view spelling) {
  std::string out;
  for (std::size_t i = 0; i < spelling.size();) {
    if (spelling[i] == ' ') {
      ++i;
    } else if (spelling[i] == '\'') {
      std::size_t end = spelling.find('\'', i + 1);
      out.append(spelling.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      out.push_back(static_cast<char>(std::stoi(std::string(spelling.substr(i, 2)), nullptr, 16)));
      i += 2;
    }
  }
  return out;
}

inline std::string HexOf(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (unsigned char b : bytes) {
    if (!s.empty()) s += ' ';
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

inline TFormObject Obj(std::string className, std::string name) {
  TFormObject o;
  o.ClassName = std::move(className);
  o.Name = std::move(name);
  return o;
}

}  // namespace form_test
