#include "platform/designer/component_editors.h"

#include "host/registration.h"

#include "session_fixture.h"

namespace {
class TDBDataSetTestEditor : public TComponentEditor {
 public:
  using TComponentEditor::TComponentEditor;
  int GetVerbCount() override { return 1; }
  std::string GetVerb(int) override { return "Explore"; }
};

std::vector<std::string> Verbs(TComponentEditor& editor) {
  std::vector<std::string> verbs;
  for (int i = 0; i < editor.GetVerbCount(); ++i) verbs.push_back(editor.GetVerb(i));
  return verbs;
}
}  // namespace

using ComponentEditors = SessionTest;

TEST_F(ComponentEditors, TheNearestRegisteredClassWins) {
  struct Row {
    const char* Class;
    const char* Editor;
    std::vector<std::string> Verbs;
  };
  const Row rows[] = {
      {"TTable", "TDataSetEditor", {"Fields Editor..."}},
      {"TClientDataSet", "TDataSetEditor", {"Fields Editor..."}},
      {"TMainMenu", "TMenuEditor", {"Menu Designer..."}},
      {"TPopupMenu", "TMenuEditor", {"Menu Designer..."}},
      {"TImageList", "TImageListEditor", {"ImageList Editor..."}},
      {"TActionList", "TActionListEditor", {"Action List Editor..."}},
      {"TTimer", "TComponentEditor", {}},
      {"TButton", "TComponentEditor", {}},
  };
  for (const Row& r : rows) {
    TComponent* c = Drop(r.Class);
    std::unique_ptr<TComponentEditor> editor = GetComponentEditor(c, Designer);
    ASSERT_TRUE(editor) << r.Class;
    EXPECT_EQ(editor->ClassName(), r.Editor) << r.Class;
    EXPECT_EQ(Verbs(*editor), r.Verbs) << r.Class;
    EXPECT_EQ(editor->Component(), c);
    EXPECT_EQ(editor->Designer(), Designer);
  }
  EXPECT_EQ(GetComponentEditor(nullptr, Designer)->GetVerbCount(), 0);
}

TEST_F(ComponentEditors, ARegistrationNearerTheClassTakesOverAndCanBeUndone) {
  TComponent* table = Drop("TTable");
  TComponent* client = Drop("TClientDataSet");
  RegisterComponentEditor(Class("TDBDataSet"), EditorFactory<TDBDataSetTestEditor>());
  EXPECT_EQ(Verbs(*GetComponentEditor(table, Designer)), std::vector<std::string>{"Explore"});
  EXPECT_EQ(Verbs(*GetComponentEditor(client, Designer)), std::vector<std::string>{"Fields Editor..."});
  UnregisterComponentEditor(Class("TDBDataSet"));
  EXPECT_EQ(Verbs(*GetComponentEditor(table, Designer)), std::vector<std::string>{"Fields Editor..."});
}

TEST_F(ComponentEditors, VerbsAreRecordedAndEditRunsTheFirst) {
  std::vector<VerbRecord> told;
  Session->OnVerb = [&](const std::string& component, const std::string& verb) { told.push_back({component, verb}); };
  TComponent* table = Drop("TTable");
  TComponent* menu = Drop("TMainMenu");
  GetComponentEditor(table, Designer)->ExecuteVerb(0);
  GetComponentEditor(menu, Designer)->Edit();
  GetComponentEditor(table, Designer)->ExecuteVerb(5);
  GetComponentEditor(Drop("TTimer"), Designer)->Edit();
  std::vector<VerbRecord> expected = {{"Table1", "Fields Editor..."}, {"MainMenu1", "Menu Designer..."}};
  EXPECT_EQ(told, expected);
  EXPECT_EQ(Session->VerbLog(), expected);
}

TEST_F(ComponentEditors, AnEditorActsOnNothingOnceItsComponentIsGone) {
  TComponent* table = Drop("TTable");
  TComponent* query = Drop("TQuery");
  auto tableEditor = GetComponentEditor(table, Designer);
  auto queryEditor = GetComponentEditor(query, Designer);
  delete table;
  EXPECT_EQ(tableEditor->Component(), nullptr);
  tableEditor->ExecuteVerb(0);
  EXPECT_TRUE(Session->VerbLog().empty());
  Session->Close(Form);
  EXPECT_EQ(queryEditor->Component(), nullptr);
  queryEditor->Edit();
  EXPECT_TRUE(Session->VerbLog().empty());
}

TEST_F(ComponentEditors, PaletteHoldsTheStandardPagesAndRegisteredClasses) {
  ASSERT_NE(Session->Palette().PageOf(Class("TTable")), nullptr);
  EXPECT_EQ(Session->Palette().PageOf(Class("TTable"))->Name, "Data Access");
  EXPECT_EQ(Session->Palette().PageOf(Class("TTimer"))->Name, "System");
  EXPECT_EQ(Session->Palette().PageOf(Class("TStringField")), nullptr);
  static TClassInfo& widget = MakeRuntimeClass("TPaletteWidget", &TComponent::StaticClass());
  RegisterComponents("Quillmoor", {&widget});
  EXPECT_EQ(Session->FindPaletteClass("tpalettewidget"), &widget);
  EXPECT_EQ(FindClass("TPaletteWidget"), &widget);
  EXPECT_EQ(Session->Palette().Pages().back().Name, "Quillmoor");
  UnregisterComponents({&widget});
  EXPECT_EQ(Session->FindPaletteClass("TPaletteWidget"), nullptr);
}

TEST_F(ComponentEditors, StandardPalettePicturesModuleIsLoadedForTheSession) {
  HINSTANCE module = Session->PaletteModule();
  bool listed = false;
  for (TLibModule* m = LibModuleList(); m; m = m->Next)
    if (m->Instance == module && m->Name == "trovix_stdpalette") listed = true;
  EXPECT_TRUE(listed);
  EXPECT_TRUE(FindResourceData(module, ResourceType::Bitmap, "TTABLE").has_value());
  Session.reset();
  for (TLibModule* m = LibModuleList(); m; m = m->Next) EXPECT_NE(m->Instance, module);
}
