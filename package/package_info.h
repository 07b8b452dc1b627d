#pragma once
// The package-information resources of a package module: their binary layout, in one place, with a
// writer and a reader for each.
//
// Everything is little endian. A name is a length byte (1 to 255) followed by that many bytes of
// ASCII; a text is UTF-16 LE code units ended by one zero unit.
//
// "PACKAGEINFO"
//   u32   package flags          pfDesignOnly 0x1, pfRunOnly 0x2
//   u32   number of required packages, then that many names
//   u32   number of units, then per unit: u8 unit flags (ufMainUnit 0x1, ufWeak 0x2) and its name
//
// "PACKAGEOPTIONS"
//   u32   build options          boDesignOnly 0x1, boRunOnly 0x2, boImplicitBuild 0x4, boNeverBuild 0x8
//   text  the package description
//
// "DESCRIPTION"
//   text  the package description
//
// A reader checks every length against the bytes left and accepts nothing after the last field.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace package_info {

constexpr std::uint32_t pfDesignOnly = 0x1;
constexpr std::uint32_t pfRunOnly = 0x2;
constexpr std::uint8_t ufMainUnit = 0x1;
constexpr std::uint8_t ufWeak = 0x2;
constexpr std::uint32_t boDesignOnly = 0x1;
constexpr std::uint32_t boRunOnly = 0x2;
constexpr std::uint32_t boImplicitBuild = 0x4;
constexpr std::uint32_t boNeverBuild = 0x8;

struct TPackageUnit {
  std::string Name;
  std::uint8_t Flags = 0;
  bool operator==(const TPackageUnit&) const = default;
};

struct TPackageInfo {
  std::uint32_t Flags = 0;
  std::vector<std::string> Requires;
  std::vector<TPackageUnit> Units;
  bool operator==(const TPackageInfo&) const = default;
};

struct TPackageOptions {
  std::uint32_t Options = 0;
  std::string Description;  // UTF-8
  bool operator==(const TPackageOptions&) const = default;
};

// Writers throw std::invalid_argument for a name that does not fit a name field.
std::vector<std::uint8_t> WritePackageInfo(const TPackageInfo& info);
std::vector<std::uint8_t> WritePackageOptions(const TPackageOptions& options);
std::vector<std::uint8_t> WriteDescription(std::string_view utf8);

// Readers return false with a message naming the byte offset for bytes that do not follow the layout.
bool ReadPackageInfo(std::span<const std::uint8_t> bytes, TPackageInfo& info, std::string& error);
bool ReadPackageOptions(std::span<const std::uint8_t> bytes, TPackageOptions& options, std::string& error);
bool ReadDescription(std::span<const std::uint8_t> bytes, std::string& utf8, std::string& error);

// This package's own values.
inline constexpr const char* TrovixDescription = "TTrovebar Administrate Non-Visual Components";
inline constexpr const char* TrovixMainUnit = "Trovix30";
inline constexpr const char* TrovixRegistrationUnit = "TrovixReg";
TPackageInfo TrovixPackageInfo();
TPackageOptions TrovixPackageOptions();

}  // namespace package_info
