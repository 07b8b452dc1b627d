#pragma once
// Component editors: the designer's commands (verbs) for a component, and its default action.
//
// Contract of a verb: ExecuteVerb(i) may change the component and the form, show dialogs and ask
// the designer for Modified; it must not destroy the component it edits.

#include <functional>
#include <memory>
#include <string>

#include "host/form_designer.h"

class TComponentEditor : public TObject {
  TROVIX_CLASS_INFO
 public:
  TComponentEditor(TComponent* component, TFormDesigner* designer);
  ~TComponentEditor() override;
  // The default action (a double click): the first verb, when there is one.
  virtual void Edit();
  virtual void ExecuteVerb(int index);
  virtual std::string GetVerb(int index);
  virtual int GetVerbCount();
  virtual void Copy();
  TComponent* Component() const { return FComponent; }
  TFormDesigner* Designer() const { return FDesigner; }
  // The component went away: the editor acts on nothing from now on.
  void ComponentGone() { FComponent = nullptr; }

 private:
  TComponent* FComponent;
  TFormDesigner* FDesigner;
};

using TComponentEditorFactory = std::function<std::unique_ptr<TComponentEditor>(TComponent*, TFormDesigner*)>;

template <class E>
TComponentEditorFactory EditorFactory() {
  return [](TComponent* c, TFormDesigner* d) -> std::unique_ptr<TComponentEditor> { return std::make_unique<E>(c, d); };
}

// Ties an editor class to a component class (and the classes derived from it).
void RegisterComponentEditor(const TClassInfo& componentClass, TComponentEditorFactory factory);
void UnregisterComponentEditor(const TClassInfo& componentClass);
// A new editor for the component, owned by the caller: the one registered for the nearest class of
// the component's chain, else the default editor, which has no verbs.
std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* component, TFormDesigner* designer);
