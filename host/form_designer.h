#pragma once
// The designer of a form as the components on it see it.

#include "platform/classes/lists.h"
#include "platform/controls/forms.h"

class TFormDesigner : public TDesigner {
 public:
  // Fills the list with the selected components, in selection order.
  virtual void GetSelections(TComponentList& list) = 0;
  // Makes the component the sole selection.
  virtual void SelectComponent(TPersistent* instance) = 0;
  // The form (or data module) being designed.
  virtual TComponent* Root() const = 0;
};

// The designer of the form that owns a component, or nullptr outside the designer.
TFormDesigner* FormDesignerOf(TComponent* root);
