#pragma once
// Identifiers of integer property types: the names a form file, a script or the state use for
// the values of a colour, a font charset or a cursor. One map per type, registered here once for
// the filer, the state printer, the renderer and scripts alike. An integer property without a map
// takes no identifier.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

struct TIdentMapEntry {
  std::int64_t Value;
  const char* Name;
};

struct TIdentMap {
  const char* Type;  // the property type, as "TColor"
  std::span<const TIdentMapEntry> Entries;
};

// The map of a property type (ignoring letter case): TColor, TFontCharset, TCursor; nullptr for a
// type that has none.
const TIdentMap* IdentMapOf(std::string_view type);
// The value of an identifier (ignoring letter case), and the identifier of a value (the first one
// listed when two name the same value).
std::optional<std::int64_t> IdentToInt(const TIdentMap& map, std::string_view ident);
std::optional<std::string_view> IntToIdent(const TIdentMap& map, std::int64_t value);
// The value of an identifier of any type: no identifier names two types' values.
std::optional<std::int64_t> AnyIdentToInt(std::string_view ident);

const TIdentMap& ColorIdents();
const TIdentMap& CharsetIdents();
const TIdentMap& CursorIdents();
