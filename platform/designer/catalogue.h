#pragma once
// The catalogue of the standard library's classes. It is data (catalogue.txt, built into the
// designer): one "Class Parent [Palette page] [vcl|lcl]" a line, each followed by the published
// properties the class declares, one ".Name Type [Default] [nostore] [vcl|lcl]" a line (the last
// word marks a class or property of one library only, see ClassForLibrary); "enum Type a b c" and
// "set Type a b c" name the values of enumeration and set types. Loading it makes a runtime class
// for every class the platform does not implement natively, chained onto its true parent,
// constructible by name as a stand-in (a windowed control when its chain holds TWinControl, a
// graphic control when it holds TControl only, a plain component otherwise), with its properties
// and its ancestors'.
//
// A property type is Integer, Boolean, String, Float, an integer type with identifiers (TColor,
// TFontCharset, TCursor), an enumeration or a set named in the file, Component (a
// component referred to by name), Event (a method name) or TFont. Properties listed under a
// native class (TControl, TWinControl) belong to every catalogue class below it; where the
// platform implements one (Align, Anchors, Caption, Visible, Font, ParentFont) it is bound to the native
// member, and a class default of such a property (a status bar's Align) is applied to every new
// object of the class. The others keep their values in the stand-in.

#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/class_info.h"

// The two class libraries whose forms the designer reads: the VCL's (.dfm files) and the LCL's
// (.lfm files).
enum class TLibrary { Vcl, Lcl };

struct CatalogueProperty {
  std::string Name;
  std::string Type;
  std::string Default;  // as the file writes it; empty for the type's own default
  bool Stored = true;
  std::string Library = {};  // "vcl" or "lcl" for a property only that library publishes; empty for both
  bool operator==(const CatalogueProperty&) const = default;
};

struct CatalogueEntry {
  std::string Class;
  std::string Parent;
  std::string Page;  // the palette page, empty when the class is not on the palette
  std::vector<CatalogueProperty> Properties = {};
  std::string Library = {};  // "vcl" or "lcl" for a class of that library only; empty for both
  bool operator==(const CatalogueEntry&) const = default;
};

struct CatalogueType {
  std::string Name;
  bool IsSet = false;
  std::vector<std::string> Values;  // by ordinal (a set's by bit)
  bool operator==(const CatalogueType&) const = default;
};

// Parses catalogue text; '#' starts a comment line. Throws std::invalid_argument naming the line
// when a line has fewer than two words.
std::vector<CatalogueEntry> ParseCatalogue(std::string_view text);
// The enumeration and set types of catalogue text.
std::vector<CatalogueType> ParseCatalogueTypes(std::string_view text);
// The catalogue built into the designer.
std::string_view StandardCatalogueText();
// Its entries, in file order, natives on the palette included.
const std::vector<CatalogueEntry>& StandardCatalogue();

// Makes the catalogue's classes once for the process and registers every one of them, and the
// native roots, with RegisterClass (on every call, so that a class someone unregistered comes back). Throws
// std::logic_error when the data is inconsistent (an unknown parent, a class listed twice, a native
// class listed under another parent).
void LoadStandardCatalogue();
// The class to make for a form of that library: where the two libraries publish different
// properties for one class (a property line marked "vcl" or "lcl", here or in an ancestor), the
// class registered by its name has the VCL's and the LCL has a class of its own of the same name;
// every other class is the same for both.
const TClassInfo& ClassForLibrary(const TClassInfo& cls, TLibrary library);
// The class of that exact name among the catalogue's classes and the native roots; nullptr if none.
const TClassInfo* CatalogueClass(std::string_view name);
// The natively implemented class of that exact name, nullptr if none.
const TClassInfo* NativeClass(std::string_view name);

bool IsControlClass(const TClassInfo& cls);          // the chain holds TControl
bool IsWindowedControlClass(const TClassInfo& cls);  // the chain holds TWinControl
// A control class that is built as a stand-in (not implemented natively).
bool IsStandInControlClass(const TClassInfo& cls);
bool IsStandInClass(const TClassInfo& cls);

// Constructs a component of the class with the owner: through the class's Create, else (a native
// class that has none, such as TSpeedButton or TTabSet) through its native constructor, else as a
// stand-in on the nearest native ancestor. Throws EClassNotFound when the chain reaches no native
// class. Whatever makes components by class (the filer too) should come through here.
TComponent* ConstructComponent(const TClassInfo& cls, TComponent* owner);
// Constructs the library's class of cls (ClassForLibrary) with the owner. A control made for a
// form of the LCL hides in the designer while it is hidden, as that library's controls do
// (csNoDesignVisible); those of the VCL show there all the same.
TComponent* ConstructForLibrary(const TClassInfo& cls, TLibrary library, TComponent* owner);

// Whether a class name holds the word whole, not at its start and followed by its end, a capital
// or a digit: TKASToolBar holds "ToolBar", TToolBarAdv too, TToolbarX does not.
bool ClassNameHoldsWord(std::string_view className, std::string_view word);

// The class of that name for a form file that names a class the catalogue does not know: the
// registered class if there is one, else a new stand-in class (registered) that counts as a
// control when the object has child objects or both Width and Height (a windowed control, so that
// it can hold children), else as a plain component. Such a control stands on the side its name
// says it extends a standard bar of (a ToolBar at the top, a StatusBar at the bottom) unless its
// file says otherwise.
const TClassInfo& StandInClassFor(const std::string& name, bool hasChildren, bool hasWidthAndHeight);

// The class of a form of that name: TForm itself, a registered class derived from TCustomForm, or
// a class derived from TForm made for that name (the same one on every call for a library), which
// publishes what the library's TForm does. With an ancestor (a form class), the class of that name
// made to derive from it (the same one for the same ancestor).
const TClassInfo& FormClassFor(const std::string& name, const TClassInfo* ancestor = nullptr,
                               TLibrary library = TLibrary::Vcl);
// Likewise for data modules, derived from TDataModule.
const TClassInfo& DataModuleClassFor(const std::string& name, const TClassInfo* ancestor = nullptr);
// The class of an inline frame's or a frame's form file: a windowed stand-in class of that name
// derived from ancestor (TFrame when none), the same one for the same ancestor.
const TClassInfo& FrameClassFor(const std::string& name, const TClassInfo* ancestor = nullptr);
