#include "platform/classes/format.h"

#include "platform/classes/exceptions.h"

std::string FormatArgs(std::string_view format, const std::vector<TFormatArg>& args) {
  std::string out;
  out.reserve(format.size() + 16);
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 >= format.size())
      throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
    char d = format[++i];
    if (d == '%') {
      out += '%';
      continue;
    }
    if (next >= args.size() || (d != 's' && d != 'd'))
      throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
    const TFormatArg& a = args[next++];
    if (d == 's') {
      if (!std::holds_alternative<std::string>(a))
        throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
      out += std::get<std::string>(a);
    } else {
      if (!std::holds_alternative<std::int64_t>(a))
        throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
      out += std::to_string(std::get<std::int64_t>(a));
    }
  }
  return out;
}
