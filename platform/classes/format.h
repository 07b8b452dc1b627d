#pragma once
// Format with %s and %d (and %%). Arguments are inserted as plain text: a "%s" inside an
// argument stays as it is. A mismatch between directive and argument raises EConvertError.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

using TFormatArg = std::variant<std::string, std::int64_t>;

std::string FormatArgs(std::string_view format, const std::vector<TFormatArg>& args);

template <class... A>
std::string Format(std::string_view format, const A&... args) {
  std::vector<TFormatArg> list;
  (list.push_back([](const auto& a) -> TFormatArg {
    if constexpr (std::is_integral_v<std::decay_t<decltype(a)>>) return static_cast<std::int64_t>(a);
    else return std::string(a);
  }(args)),
   ...);
  return FormatArgs(format, list);
}
