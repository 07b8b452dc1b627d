#include "package/package_info.h"

#include <stdexcept>

namespace package_info {
namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutName(std::vector<std::uint8_t>& out, const std::string& name) {
  if (name.empty() || name.size() > 255) throw std::invalid_argument("package name field: '" + name + "'");
  out.push_back(static_cast<std::uint8_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}

void PutText(std::vector<std::uint8_t>& out, std::string_view utf8) {
  auto unit = [&](std::uint32_t u) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  };
  for (std::size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    std::uint32_t cp = b;
    std::size_t extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    if (extra) cp = b & (0x3F >> extra);
    if (extra && i + extra >= utf8.size()) throw std::invalid_argument("broken UTF-8 text");
    for (std::size_t k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += 1 + extra;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  unit(0);
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads the fields of one resource; the first failure is kept with its offset.
class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> bytes) : FBytes(bytes) {}
  bool Failed() const { return !FError.empty(); }
  const std::string& Error() const { return FError; }

  std::uint32_t U32(const char* what) {
    if (!Need(4, what)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{FBytes[FPos + static_cast<std::size_t>(i)]} << (8 * i);
    FPos += 4;
    return v;
  }
  std::uint8_t U8(const char* what) {
    if (!Need(1, what)) return 0;
    return FBytes[FPos++];
  }
  std::string Name(const char* what) {
    std::size_t at = FPos;
    std::uint8_t length = U8(what);
    if (Failed()) return {};
    if (length == 0) return Fail(at, std::string("a non-empty ") + what), std::string();
    if (!Need(length, what)) return {};
    std::string name(reinterpret_cast<const char*>(FBytes.data() + FPos), length);
    FPos += length;
    return name;
  }
  std::string Text(const char* what) {
    std::string out;
    while (!Failed()) {
      std::size_t at = FPos;
      std::uint32_t u = Unit(what);
      if (Failed() || u == 0) break;
      if (u >= 0xD800 && u < 0xDC00) {
        std::uint32_t low = Unit(what);
        if (Failed()) break;
        if (low < 0xDC00 || low >= 0xE000) {
          Fail(at, std::string("a surrogate pair in ") + what);
          break;
        }
        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      } else if (u >= 0xDC00 && u < 0xE000) {
        Fail(at, std::string("a surrogate pair in ") + what);
        break;
      }
      AppendUtf8(out, u);
    }
    return out;
  }
  void End() {
    if (!Failed() && FPos != FBytes.size()) Fail(FPos, "the end of the resource");
  }
  // Counts are checked against what could possibly follow, so that no size is trusted blindly.
  bool PlausibleCount(std::uint32_t count, std::size_t minimumEach, const char* what) {
    if (Failed()) return false;
    if (count > (FBytes.size() - FPos) / minimumEach) return Fail(FPos - 4, std::string("a plausible ") + what), false;
    return true;
  }

 private:
  std::uint32_t Unit(const char* what) {
    if (!Need(2, what)) return 0;
    std::uint32_t u = FBytes[FPos] | (std::uint32_t{FBytes[FPos + 1]} << 8);
    FPos += 2;
    return u;
  }
  bool Need(std::size_t n, const char* what) {
    if (Failed()) return false;
    if (FBytes.size() - FPos < n) return Fail(FPos, what), false;
    return true;
  }
  void Fail(std::size_t at, const std::string& what) {
    if (FError.empty()) FError = "expected " + what + " at byte offset " + std::to_string(at);
  }

  std::span<const std::uint8_t> FBytes;
  std::size_t FPos = 0;
  std::string FError;
};

}  // namespace

std::vector<std::uint8_t> WritePackageInfo(const TPackageInfo& info) {
  std::vector<std::uint8_t> out;
  PutU32(out, info.Flags);
  PutU32(out, static_cast<std::uint32_t>(info.Requires.size()));
  for (const std::string& name : info.Requires) PutName(out, name);
  PutU32(out, static_cast<std::uint32_t>(info.Units.size()));
  for (const TPackageUnit& unit : info.Units) {
    out.push_back(unit.Flags);
    PutName(out, unit.Name);
  }
  return out;
}

std::vector<std::uint8_t> WritePackageOptions(const TPackageOptions& options) {
  std::vector<std::uint8_t> out;
  PutU32(out, options.Options);
  PutText(out, options.Description);
  return out;
}

std::vector<std::uint8_t> WriteDescription(std::string_view utf8) {
  std::vector<std::uint8_t> out;
  PutText(out, utf8);
  return out;
}

bool ReadPackageInfo(std::span<const std::uint8_t> bytes, TPackageInfo& info, std::string& error) {
  Cursor c(bytes);
  TPackageInfo read;
  read.Flags = c.U32("the package flags");
  std::uint32_t required = c.U32("the number of required packages");
  if (c.PlausibleCount(required, 2, "number of required packages"))
    for (std::uint32_t i = 0; i < required && !c.Failed(); ++i)
      read.Requires.push_back(c.Name("a required package's name"));
  std::uint32_t units = c.U32("the number of units");
  if (c.PlausibleCount(units, 3, "number of units")) {
    for (std::uint32_t i = 0; i < units && !c.Failed(); ++i) {
      TPackageUnit unit;
      unit.Flags = c.U8("a unit's flags");
      unit.Name = c.Name("a unit's name");
      read.Units.push_back(std::move(unit));
    }
  }
  c.End();
  if (c.Failed()) {
    error = c.Error();
    return false;
  }
  info = std::move(read);
  return true;
}

bool ReadPackageOptions(std::span<const std::uint8_t> bytes, TPackageOptions& options, std::string& error) {
  Cursor c(bytes);
  TPackageOptions read;
  read.Options = c.U32("the build options");
  read.Description = c.Text("the zero-terminated description");
  c.End();
  if (c.Failed()) {
    error = c.Error();
    return false;
  }
  options = std::move(read);
  return true;
}

bool ReadDescription(std::span<const std::uint8_t> bytes, std::string& utf8, std::string& error) {
  Cursor c(bytes);
  std::string read = c.Text("the zero-terminated description");
  c.End();
  if (c.Failed()) {
    error = c.Error();
    return false;
  }
  utf8 = std::move(read);
  return true;
}

TPackageInfo TrovixPackageInfo() {
  TPackageInfo info;
  info.Flags = pfDesignOnly;
  info.Requires = {"vclx30", "vcl30"};
  info.Units = {{TrovixMainUnit, ufMainUnit}, {"Trovix", 0}, {"SysInit", ufWeak}, {TrovixRegistrationUnit, 0}};
  return info;
}

TPackageOptions TrovixPackageOptions() { return {boDesignOnly, TrovixDescription}; }

}  // namespace package_info
