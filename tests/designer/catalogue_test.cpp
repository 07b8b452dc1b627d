#include "platform/designer/catalogue.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/classes/component_filer.h"

#include "platform/controls/buttons.h"
#include "platform/controls/menus.h"
#include "platform/controls/tabs.h"
#include "platform/designer/stand_in.h"
#include "session_fixture.h"

namespace {
// The chain of a class from itself up to TComponent, as "A B C".
std::string ChainToComponent(const TClassInfo& cls) {
  std::string chain;
  for (const TClassInfo* c = &cls; c; c = c->Parent) {
    if (!chain.empty()) chain += ' ';
    chain += c->Name;
    if (c == &TComponent::StaticClass()) return chain;
  }
  return chain + " (does not reach TComponent)";
}

// A value as a form file writes it, for the kinds a catalogue default has.
std::string FormatValueForTest(const TFormValue& v) {
  if (v.Type == vaTrue || v.Type == vaFalse) return v.Type == vaTrue ? "True" : "False";
  if (v.Type == vaIdent) return v.Text;
  if (IsStringType(v.Type)) return "'" + v.Text + "'";
  if (v.Type == vaSet) {
    std::string out = "[";
    for (const std::string& e : v.SetElements) out += (out.size() > 1 ? "," : "") + e;
    return out + "]";
  }
  return std::to_string(v.Integer);
}
}  // namespace

using Catalogue = SessionTest;

TEST_F(Catalogue, ChainsAreTheStandardLibrarysOwn) {
  struct Row {
    const char* Class;
    const char* Chain;
  };
  const Row rows[] = {
      {"TTable", "TTable TDBDataSet TBDEDataSet TDataSet TComponent"},
      {"TQuery", "TQuery TDBDataSet TBDEDataSet TDataSet TComponent"},
      {"TClientDataSet", "TClientDataSet TCustomClientDataSet TDataSet TComponent"},
      {"TDatabase", "TDatabase TCustomConnection TComponent"},
      {"TStringField", "TStringField TField TComponent"},
      {"TSmallintField", "TSmallintField TIntegerField TNumericField TField TComponent"},
      {"TAutoIncField", "TAutoIncField TIntegerField TNumericField TField TComponent"},
      {"TCurrencyField", "TCurrencyField TFloatField TNumericField TField TComponent"},
      {"TDateField", "TDateField TDateTimeField TField TComponent"},
      {"TMemoField", "TMemoField TBlobField TField TComponent"},
      {"TImageList", "TImageList TDragImageList TCustomImageList TComponent"},
      {"TAction", "TAction TCustomAction TContainedAction TBasicAction TComponent"},
      {"TActionList", "TActionList TCustomActionList TComponent"},
      {"TSaveDialog", "TSaveDialog TOpenDialog TCommonDialog TComponent"},
      {"TReplaceDialog", "TReplaceDialog TFindDialog TCommonDialog TComponent"},
      {"TMainMenu", "TMainMenu TMenu TComponent"},
      {"TButton", "TButton TButtonControl TWinControl TControl TComponent"},
      {"TBitBtn", "TBitBtn TButton TButtonControl TWinControl TControl TComponent"},
      {"TLabel", "TLabel TCustomLabel TGraphicControl TControl TComponent"},
      {"TMemo", "TMemo TCustomMemo TCustomEdit TWinControl TControl TComponent"},
      {"TPanel", "TPanel TCustomPanel TCustomControl TWinControl TControl TComponent"},
      {"TStringGrid",
       "TStringGrid TDrawGrid TCustomDrawGrid TCustomGrid TCustomControl TWinControl TControl TComponent"},
      {"TDBNavigator", "TDBNavigator TCustomPanel TCustomControl TWinControl TControl TComponent"},
      {"TDBText", "TDBText TCustomLabel TGraphicControl TControl TComponent"},
      {"TDBLookupComboBox", "TDBLookupComboBox TDBLookupControl TCustomControl TWinControl TControl TComponent"},
      {"TSpeedButton", "TSpeedButton TGraphicControl TControl TComponent"},
  };
  for (const Row& r : rows) EXPECT_EQ(ChainToComponent(Class(r.Class)), r.Chain) << r.Class;
}

TEST_F(Catalogue, HoldsTheClassesOrdinaryFormsUse) {
  const char* names[] = {"TDataSet",      "TBDEDataSet",    "TDBDataSet",     "TTable",           "TQuery",
                         "TStoredProc",   "TClientDataSet", "TDatabase",      "TSession",         "TDataSource",
                         "TField",        "TStringField",   "TIntegerField",  "TSmallintField",   "TWordField",
                         "TAutoIncField", "TFloatField",    "TCurrencyField", "TBCDField",        "TBooleanField",
                         "TDateField",    "TTimeField",     "TDateTimeField", "TBlobField",       "TMemoField",
                         "TGraphicField", "TMenu",          "TMainMenu",      "TPopupMenu",       "TMenuItem",
                         "TTimer",        "TImageList",     "TActionList",    "TAction",          "TOpenDialog",
                         "TSaveDialog",   "TFontDialog",    "TColorDialog",   "TPrintDialog",     "TPrinterSetupDialog",
                         "TFindDialog",   "TReplaceDialog", "TButton",        "TBitBtn",          "TSpeedButton",
                         "TLabel",        "TEdit",          "TMemo",          "TCheckBox",        "TRadioButton",
                         "TListBox",      "TComboBox",      "TPanel",         "TGroupBox",        "TRadioGroup",
                         "TStatusBar",    "TToolBar",       "TToolButton",    "TPageControl",     "TTabSheet",
                         "TImage",        "TShape",         "TBevel",         "TSplitter",        "TScrollBox",
                         "TTreeView",     "TListView",      "TStringGrid",    "TDBGrid",          "TDBEdit",
                         "TDBText",       "TDBNavigator",   "TDBMemo",        "TDBLookupComboBox"};
  for (const char* name : names) {
    const TClassInfo* cls = FindClass(name);
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_EQ(cls, CatalogueClass(name)) << name;
    EXPECT_TRUE(cls->InheritsFrom(TComponent::StaticClass())) << name;
  }
}

TEST_F(Catalogue, NativeClassesAreChainedOntoNotDuplicated) {
  EXPECT_EQ(Class("TButtonControl").Parent, &TWinControl::StaticClass());
  EXPECT_EQ(Class("TCustomLabel").Parent, &TGraphicControl::StaticClass());
  EXPECT_EQ(Class("TDataSet").Parent, &TComponent::StaticClass());
  EXPECT_EQ(&Class("TMainMenu"), &TMainMenu::StaticClass());
  EXPECT_EQ(&Class("TSpeedButton"), &TSpeedButton::StaticClass());
  EXPECT_EQ(FindClass("TMenuItem"), &TMenuItem::StaticClass());
}

TEST_F(Catalogue, ClassesAreConstructedAsStandInsOfTheRightKind) {
  enum Kind { Component, Graphic, Windowed };
  struct Row {
    const char* Class;
    Kind Expected;
    bool StandIn;
  };
  const Row rows[] = {
      {"TTable", Component, true},  {"TStringField", Component, true}, {"TTimer", Component, true},
      {"TButton", Windowed, true},  {"TDBGrid", Windowed, true},       {"TLabel", Graphic, true},
      {"TBevel", Graphic, true},    {"TMainMenu", Component, false},   {"TSpeedButton", Graphic, false},
      {"TTabSet", Windowed, false}, {"TMenuItem", Component, false},
  };
  for (const Row& r : rows) {
    std::unique_ptr<TComponent> c(ConstructComponent(Class(r.Class), nullptr));
    EXPECT_EQ(&c->ClassType(), &Class(r.Class)) << r.Class;
    Kind kind = dynamic_cast<TWinControl*>(c.get())       ? Windowed
                : dynamic_cast<TGraphicControl*>(c.get()) ? Graphic
                                                          : Component;
    EXPECT_EQ(kind, r.Expected) << r.Class;
    EXPECT_EQ(IsStandIn(*c), r.StandIn) << r.Class;
    EXPECT_EQ(IsStandInControlClass(Class(r.Class)), r.StandIn && r.Expected != Component) << r.Class;
  }
  EXPECT_TRUE(dynamic_cast<TTabSet*>(std::unique_ptr<TComponent>(ConstructComponent(Class("TTabSet"), nullptr)).get()));
}

// Whether a component is a control, and a windowed one, is told by one call: it says what a cast
// says, for every class a form file can name.
TEST_F(Catalogue, EveryClassTellsItsKindOfControlAsACastDoes) {
  std::vector<const TClassInfo*> classes{&FormClassFor("TKindsForm"), &DataModuleClassFor("TKindsModule"),
                                         &FrameClassFor("TKindsFrame"), &StandInClassFor("TKindsGrid", true, false),
                                         &StandInClassFor("TKindsLogger", false, false)};
  for (const CatalogueEntry& e : StandardCatalogue()) classes.push_back(&Class(e.Class));
  for (const TClassInfo* cls : classes) {
    std::unique_ptr<TComponent> c(ConstructComponent(*cls, nullptr));
    const TComponent& read = *c;
    EXPECT_EQ(c->ToControl(), dynamic_cast<TControl*>(c.get())) << cls->Name;
    EXPECT_EQ(read.ToControl(), dynamic_cast<const TControl*>(&read)) << cls->Name;
    if (TControl* control = c->ToControl()) {
      EXPECT_EQ(control->ToWinControl(), dynamic_cast<TWinControl*>(c.get())) << cls->Name;
      EXPECT_EQ(std::as_const(*control).ToWinControl(), dynamic_cast<const TWinControl*>(&read)) << cls->Name;
    }
  }
}

TEST_F(Catalogue, UnknownClassesStandInByRule) {
  struct Row {
    const char* Name;
    bool HasChildren, HasWidthAndHeight;
    bool Control;
  };
  const Row rows[] = {
      {"TThirdPartyGrid", true, false, true},
      {"TThirdPartyGauge", false, true, true},
      {"TThirdPartyLogger", false, false, false},
  };
  for (const Row& r : rows) {
    const TClassInfo& cls = StandInClassFor(r.Name, r.HasChildren, r.HasWidthAndHeight);
    EXPECT_EQ(cls.Name, r.Name);
    EXPECT_EQ(FindClass(r.Name), &cls) << r.Name;
    EXPECT_EQ(IsControlClass(cls), r.Control) << r.Name;
    EXPECT_EQ(&StandInClassFor(r.Name, !r.HasChildren, !r.HasWidthAndHeight), &cls) << "made once: " << r.Name;
    std::unique_ptr<TComponent> c(cls.Create(nullptr));
    EXPECT_EQ(c->ClassName(), r.Name);
    EXPECT_EQ(dynamic_cast<TWinControl*>(c.get()) != nullptr, r.Control) << r.Name;
  }
  EXPECT_EQ(&StandInClassFor("TTable", false, false), &Class("TTable"));
}

// Slots set in any order are found in order, once each; a slot never set is not found.
TEST(StandInValues, FindsEverySlotSetWhateverTheOrderAndNoOther) {
  StandInValues<std::string> values;
  for (int slot : {5, 1, 9, 3, 7}) values[slot] = "s" + std::to_string(slot);
  values[3] = "again";
  const struct {
    int Slot;
    const char* Expected;  // nullptr: not set
  } cases[] = {{1, "s1"}, {3, "again"}, {5, "s5"}, {7, "s7"}, {9, "s9"}, {0, nullptr}, {4, nullptr}, {10, nullptr}};
  for (const auto& c : cases) {
    auto it = values.find(c.Slot);
    if (!c.Expected) {
      EXPECT_EQ(it, values.end()) << c.Slot;
      continue;
    }
    ASSERT_NE(it, values.end()) << c.Slot;
    EXPECT_EQ(it->first, c.Slot);
    EXPECT_EQ(it->second, c.Expected);
  }
  EXPECT_EQ(values.end() - values.find(1), 5);
  const StandInValues<double> none;
  EXPECT_EQ(none.find(0), none.end());
}

// A property kept in a slot reads the object's slot values, and nothing else: the filer takes one
// whose slot holds nothing for its default without asking its getter.
TEST_F(Catalogue, PropertiesInSlotsReadTheirSlotAndNothingElse) {
  std::vector<const TClassInfo*> classes{&FormClassFor("TSlotsForm"),
                                         &FormClassFor("TSlotsLclForm", nullptr, TLibrary::Lcl),
                                         &DataModuleClassFor("TSlotsModule")};
  for (const CatalogueEntry& e : StandardCatalogue())
    for (TLibrary library : {TLibrary::Vcl, TLibrary::Lcl})
      classes.push_back(&ClassForLibrary(Class(e.Class), library));
  int checked = 0;
  for (const TClassInfo* cls : classes) {
    std::unique_ptr<TComponent> c(ConstructComponent(*cls, nullptr));
    auto* slots = const_cast<CatalogueValues*>(c->AsCatalogueValues());
    for (const TPropertyInfo* p : cls->AllProperties()) {
      if (p->Slot < 0) continue;
      SCOPED_TRACE(cls->Name + "." + p->Name);
      ++checked;
      if (p->GetOrd) {
        ASSERT_TRUE(p->Default);
        EXPECT_EQ(p->GetOrd(*c), *p->Default) << "nothing held: the default";
        if (!slots) continue;
        slots->Ordinals[p->Slot] = *p->Default + 1;
        EXPECT_EQ(p->GetOrd(*c), *p->Default + 1);
      } else if (p->GetString) {
        ASSERT_TRUE(p->TextDefault);
        EXPECT_EQ(p->GetString(*c), *p->TextDefault) << "nothing held: the default";
        if (!slots) continue;
        slots->Texts[p->Slot] = *p->TextDefault + "held";
        EXPECT_EQ(p->GetString(*c), *p->TextDefault + "held");
      } else {
        ASSERT_TRUE(p->GetFloat);
        if (!slots) continue;
        slots->Floats[p->Slot] = 12.5;
        EXPECT_EQ(p->GetFloat(*c), 12.5);
      }
    }
  }
  EXPECT_GT(checked, 1000);
}

TEST(CatalogueText, ParsesClassParentAndPage) {
  auto entries = ParseCatalogue("# comment\n\nTA TComponent\r\n  TB   TA   Data Access  \nTC TB\n");
  std::vector<CatalogueEntry> expected = {{"TA", "TComponent", ""}, {"TB", "TA", "Data Access"}, {"TC", "TB", ""}};
  EXPECT_EQ(entries, expected);
  EXPECT_THROW(ParseCatalogue("TA TComponent\nTLonely\n"), std::invalid_argument);
}

TEST_F(Catalogue, FormClassesDeriveFromTheirRoots) {
  EXPECT_EQ(FormClassFor("TForm").Name, "TForm");
  EXPECT_EQ(FormClassFor("TOrderForm").Parent, &TForm::StaticClass());
  EXPECT_EQ(&FormClassFor("TOrderForm"), &FormClassFor("TOrderForm"));
  std::unique_ptr<TComponent> form(ConstructComponent(FormClassFor("TOrderForm"), nullptr));
  EXPECT_EQ(form->ClassName(), "TOrderForm");
  EXPECT_FALSE(IsStandIn(*form)) << "a form's own class is not a stand-in of the standard library";
  EXPECT_EQ(DataModuleClassFor("TDataModule2").Parent, &TDataModule::StaticClass());
  // A form class may share its name with a component class; the form gets a form class.
  EXPECT_TRUE(FormClassFor("TTable").InheritsFrom(TForm::StaticClass()));
}

TEST(CatalogueText, ParsesPropertiesAndTypes) {
  const char* text =
      "enum TKind kA kB\nset TSet eX eY eZ\n"
      "TA TComponent\n.Count Integer 3\n.Title String 'a b' nostore\nTB TA Page\n.Kind TKind kB\n";
  std::vector<CatalogueEntry> expected = {
      {"TA", "TComponent", "", {{"Count", "Integer", "3", true}, {"Title", "String", "'a b'", false}}},
      {"TB", "TA", "Page", {{"Kind", "TKind", "kB", true}}}};
  EXPECT_EQ(ParseCatalogue(text), expected);
  std::vector<CatalogueType> types = {{"TKind", false, {"kA", "kB"}}, {"TSet", true, {"eX", "eY", "eZ"}}};
  EXPECT_EQ(ParseCatalogueTypes(text), types);
  EXPECT_EQ(
      ParseCatalogue("TD TA Page lcl\n.Host String lcl\n.Name String 'x' nostore vcl\nTE TD vcl\n"),
      (std::vector<CatalogueEntry>{
          {"TD", "TA", "Page", {{"Host", "String", "", true, "lcl"}, {"Name", "String", "'x'", false, "vcl"}}, "lcl"},
          {"TE", "TD", "", {}, "vcl"}}));
  EXPECT_THROW(ParseCatalogue(".Orphan Integer\n"), std::invalid_argument);
  EXPECT_THROW(ParseCatalogue("TA TComponent\n.NoType\n"), std::invalid_argument);
}

// A class has its own published properties and its ancestors', with the types and defaults of the
// standard library; what a class redeclares it gives its own default.
TEST_F(Catalogue, ClassesPublishTheirPropertiesWithTypesAndDefaults) {
  struct Row {
    const char* Class;
    const char* Property;
    TPropKind Kind;
    const char* Default;  // as a form file would write it
  };
  const Row rows[] = {
      {"TButton", "Caption", TPropKind::String, "''"},
      {"TButton", "Default", TPropKind::Boolean, "False"},
      {"TButton", "TabStop", TPropKind::Boolean, "True"},
      {"TButton", "ModalResult", TPropKind::Integer, "0"},
      {"TEdit", "Color", TPropKind::Integer, "clWindow"},
      {"TPanel", "Color", TPropKind::Integer, "clBtnFace"},
      {"TPanel", "BevelOuter", TPropKind::Enumeration, "bvRaised"},
      {"TStatusBar", "Align", TPropKind::Enumeration, "alBottom"},
      {"TToolBar", "Align", TPropKind::Enumeration, "alTop"},
      {"TLabel", "Align", TPropKind::Enumeration, "alNone"},
      {"TLabel", "Anchors", TPropKind::Set, "[akLeft,akTop]"},
      {"TLabel", "Font", TPropKind::Class, ""},
      {"TCheckBox", "State", TPropKind::Enumeration, "cbUnchecked"},
      {"TTimer", "Interval", TPropKind::Integer, "1000"},
      {"TDataSource", "DataSet", TPropKind::String, ""},
      {"TAction", "OnExecute", TPropKind::String, ""},
      {"TOpenDialog", "Options", TPropKind::Set, "[ofHideReadOnly,ofEnableSizing]"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.Class) + "." + r.Property);
    const TPropertyInfo* p = Class(r.Class).FindProperty(r.Property);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Kind, r.Kind);
    if (p->Kind == TPropKind::Class) continue;
    std::unique_ptr<TComponent> c(ConstructComponent(Class(r.Class), nullptr));
    std::optional<TFormValue> v = ReadPropertyValue(*c, r.Property);
    ASSERT_TRUE(v);
    if (std::string(r.Default).empty()) EXPECT_TRUE(v->Text.empty());
    else EXPECT_EQ(FormatValueForTest(*v), r.Default);
    EXPECT_FALSE(p->Stored(*c)) << "a new object holds the default";
  }
  // A status bar is bottom-aligned from the start; its Align is the control's own.
  std::unique_ptr<TComponent> bar(ConstructComponent(Class("TStatusBar"), nullptr));
  EXPECT_EQ(static_cast<TControl&>(*bar).Align(), alBottom);
  // An undeclared name stays unknown.
  EXPECT_EQ(Class("TButton").FindProperty("Flavour"), nullptr);
}

// Where the two libraries publish different properties for one class, a form of the VCL gets the
// VCL's class and one of the LCL its own class of the same name and family; a class of one
// library only has that library's properties in either, and every other class is one for both.
TEST_F(Catalogue, ClassesWhoseLibrariesDifferHaveOneClassForEach) {
  struct Row {
    const char* Class;
    const char* Property;
    bool Vcl, Lcl;  // whether each library's class publishes it
  };
  const Row rows[] = {
      {"TSQLQuery", "SQLConnection", true, false},   {"TSQLQuery", "Database", false, true},
      {"TSQLQuery", "UpdateMode", false, true},      {"TSQLQuery", "ParamCheck", true, true},
      {"TSQLConnection", "DriverName", true, false}, {"TSQLConnection", "HostName", false, true},
      {"TSQLConnection", "Connected", true, true},   {"TIBConnection", "HostName", true, true},
      {"TIBConnection", "DriverName", false, false}, {"TDatabase", "AliasName", true, false},
      {"TDatabase", "DatabaseName", true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.Class) + "." + r.Property);
    const TClassInfo& vcl = ClassForLibrary(Class(r.Class), TLibrary::Vcl);
    const TClassInfo& lcl = ClassForLibrary(Class(r.Class), TLibrary::Lcl);
    EXPECT_EQ(vcl.FindProperty(r.Property) != nullptr, r.Vcl);
    EXPECT_EQ(lcl.FindProperty(r.Property) != nullptr, r.Lcl);
    EXPECT_EQ(lcl.Name, r.Class);
    EXPECT_EQ(ChainToComponent(lcl), ChainToComponent(vcl));
  }
  EXPECT_EQ(&ClassForLibrary(Class("TSQLQuery"), TLibrary::Vcl), &Class("TSQLQuery"));
  EXPECT_NE(&ClassForLibrary(Class("TSQLQuery"), TLibrary::Lcl), &Class("TSQLQuery"));
  EXPECT_EQ(&ClassForLibrary(Class("TButton"), TLibrary::Lcl), &Class("TButton"));
  std::unique_ptr<TComponent> query(ConstructComponent(ClassForLibrary(Class("TSQLQuery"), TLibrary::Lcl), nullptr));
  EXPECT_EQ(FormatValueForTest(*ReadPropertyValue(*query, "UpdateMode")), "upWhereKeyOnly");
  EXPECT_TRUE(IsStandIn(*query));
}
