#include "platform/classes/identifiers.h"

#include "platform/classes/component.h"

namespace {

constexpr std::int64_t kSystemColor = -0x80000000LL;

constexpr TIdentMapEntry Colors[] = {
    {0x000000, "clBlack"},
    {0x000080, "clMaroon"},
    {0x008000, "clGreen"},
    {0x008080, "clOlive"},
    {0x800000, "clNavy"},
    {0x800080, "clPurple"},
    {0x808000, "clTeal"},
    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},
    {0x00FF00, "clLime"},
    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},
    {0xFF00FF, "clFuchsia"},
    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {0x1FFFFFFF, "clNone"},
    {0x20000000, "clDefault"},
    {kSystemColor + 0, "clScrollBar"},
    {kSystemColor + 1, "clBackground"},
    {kSystemColor + 2, "clActiveCaption"},
    {kSystemColor + 3, "clInactiveCaption"},
    {kSystemColor + 4, "clMenu"},
    {kSystemColor + 5, "clWindow"},
    {kSystemColor + 6, "clWindowFrame"},
    {kSystemColor + 7, "clMenuText"},
    {kSystemColor + 8, "clWindowText"},
    {kSystemColor + 9, "clCaptionText"},
    {kSystemColor + 10, "clActiveBorder"},
    {kSystemColor + 11, "clInactiveBorder"},
    {kSystemColor + 12, "clAppWorkSpace"},
    {kSystemColor + 13, "clHighlight"},
    {kSystemColor + 14, "clHighlightText"},
    {kSystemColor + 15, "clBtnFace"},
    {kSystemColor + 16, "clBtnShadow"},
    {kSystemColor + 17, "clGrayText"},
    {kSystemColor + 18, "clBtnText"},
    {kSystemColor + 19, "clInactiveCaptionText"},
    {kSystemColor + 20, "clBtnHighlight"},
    {kSystemColor + 21, "cl3DDkShadow"},
    {kSystemColor + 22, "cl3DLight"},
    {kSystemColor + 23, "clInfoText"},
    {kSystemColor + 24, "clInfoBk"},
    {kSystemColor + 26, "clHotLight"},
    {kSystemColor + 27, "clGradientActiveCaption"},
    {kSystemColor + 28, "clGradientInactiveCaption"},
    {kSystemColor + 29, "clMenuHighlight"},
    {kSystemColor + 30, "clMenuBar"},
    // The Lazarus-style libraries' own.
    {-1, "clForeground"},
};

constexpr TIdentMapEntry Charsets[] = {
    {0, "ANSI_CHARSET"},          {1, "DEFAULT_CHARSET"},      {2, "SYMBOL_CHARSET"},    {77, "MAC_CHARSET"},
    {128, "SHIFTJIS_CHARSET"},    {129, "HANGEUL_CHARSET"},    {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},
    {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"},      {162, "TURKISH_CHARSET"}, {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},      {178, "ARABIC_CHARSET"},     {186, "BALTIC_CHARSET"},  {204, "RUSSIAN_CHARSET"},
    {222, "THAI_CHARSET"},        {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
};

constexpr TIdentMapEntry Cursors[] = {
    {0, "crDefault"},   {-1, "crNone"},       {-2, "crArrow"},    {-3, "crCross"},    {-4, "crIBeam"},
    {-22, "crSizeAll"}, {-6, "crSizeNESW"},   {-7, "crSizeNS"},   {-8, "crSizeNWSE"}, {-9, "crSizeWE"},
    {-10, "crUpArrow"}, {-11, "crHourGlass"}, {-12, "crDrag"},    {-13, "crNoDrop"},  {-14, "crHSplit"},
    {-15, "crVSplit"},  {-16, "crMultiDrag"}, {-17, "crSQLWait"}, {-18, "crNo"},      {-19, "crAppStart"},
    {-20, "crHelp"},    {-21, "crHandPoint"}, {-22, "crSize"},
};

const TIdentMap Maps[] = {
    {"TColor", Colors},
    {"TFontCharset", Charsets},
    {"TCursor", Cursors},
};

}  // namespace

const TIdentMap& ColorIdents() { return Maps[0]; }
const TIdentMap& CharsetIdents() { return Maps[1]; }
const TIdentMap& CursorIdents() { return Maps[2]; }

const TIdentMap* IdentMapOf(std::string_view type) {
  for (const TIdentMap& map : Maps)
    if (SameText(map.Type, type)) return &map;
  return nullptr;
}

std::optional<std::int64_t> IdentToInt(const TIdentMap& map, std::string_view ident) {
  for (const TIdentMapEntry& e : map.Entries)
    if (SameText(e.Name, ident)) return e.Value;
  return std::nullopt;
}

std::optional<std::string_view> IntToIdent(const TIdentMap& map, std::int64_t value) {
  for (const TIdentMapEntry& e : map.Entries)
    if (e.Value == value) return e.Name;
  return std::nullopt;
}

std::optional<std::int64_t> AnyIdentToInt(std::string_view ident) {
  for (const TIdentMap& map : Maps)
    if (auto v = IdentToInt(map, ident)) return v;
  return std::nullopt;
}
