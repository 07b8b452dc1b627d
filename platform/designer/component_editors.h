#pragma once
// The designer's component editors: the registry that finds the editor of the nearest class of a
// component's chain, the default editor, and the editors of the standard library's classes.
//
// What a verb of these editors does is to tell the session, which records it (the designer tool
// prints it). An editor whose component has gone acts on nothing: the designer tells every live
// editor of this file when a component is removed or its form closes.

#include <string>
#include <utility>
#include <vector>

#include "host/component_editor.h"

class ComponentEditorRegistry {
 public:
  // A later registration for the same class replaces the earlier one.
  void Register(const TClassInfo& componentClass, TComponentEditorFactory factory);
  void Unregister(const TClassInfo& componentClass);
  // The editor registered for the nearest class of the component's chain (a class matches by
  // identity or by its exact name), else the default editor, which has no verbs. nullptr gets the
  // default editor too.
  std::unique_ptr<TComponentEditor> Create(TComponent* component, TFormDesigner* designer) const;
  // The class whose editor Create would use; nullptr for the default editor.
  const TClassInfo* EditorClassFor(const TComponent* component) const;

 private:
  std::vector<std::pair<const TClassInfo*, TComponentEditorFactory>> FEditors;
};

// The default editor: no verbs. It is told when its component goes.
class TDefaultComponentEditor : public TComponentEditor {
 public:
  TDefaultComponentEditor(TComponent* component, TFormDesigner* designer);
  ~TDefaultComponentEditor() override;
};

// An editor with fixed verbs, each recorded by the session when run.
class TVerbComponentEditor : public TComponentEditor {
  TROVIX_CLASS_INFO
 public:
  TVerbComponentEditor(TComponent* component, TFormDesigner* designer, std::vector<std::string> verbs);
  ~TVerbComponentEditor() override;
  int GetVerbCount() override;
  // The caption of the verb, empty when index is out of range.
  std::string GetVerb(int index) override;
  // Records the verb; does nothing when index is out of range or the component has gone.
  void ExecuteVerb(int index) override;

 private:
  std::vector<std::string> FVerbs;
};

// Datasets: "Fields Editor...".
class TDataSetEditor : public TVerbComponentEditor {
  TROVIX_CLASS_INFO
 public:
  TDataSetEditor(TComponent* component, TFormDesigner* designer);
};

// Menus: "Menu Designer...".
class TMenuEditor : public TVerbComponentEditor {
  TROVIX_CLASS_INFO
 public:
  TMenuEditor(TComponent* component, TFormDesigner* designer);
};

// Image lists: "ImageList Editor...".
class TImageListEditor : public TVerbComponentEditor {
  TROVIX_CLASS_INFO
 public:
  TImageListEditor(TComponent* component, TFormDesigner* designer);
};

// Action lists: "Action List Editor...".
class TActionListEditor : public TVerbComponentEditor {
  TROVIX_CLASS_INFO
 public:
  TActionListEditor(TComponent* component, TFormDesigner* designer);
};

// Registers the editors above for their catalogue classes (TDataSet, TMenu, TCustomImageList,
// TCustomActionList). The catalogue must be loaded.
void RegisterStandardEditors(ComponentEditorRegistry& registry);

// Every live editor of this file forgets the component (it was removed or its form closes).
void ComponentGoneFromEditors(const TComponent* component);
