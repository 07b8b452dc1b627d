#pragma once
// The designer side behind the host functions. The form designer installs its implementation;
// until then the host functions work on nothing (no editor registry, no palette).

#include <memory>
#include <string>
#include <vector>

#include "host/component_editor.h"

class HostServices {
 public:
  virtual ~HostServices() = default;
  virtual void RegisterComponentEditor(const TClassInfo& componentClass, TComponentEditorFactory factory) = 0;
  virtual void UnregisterComponentEditor(const TClassInfo& componentClass) = 0;
  virtual std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* component, TFormDesigner* designer) = 0;
  virtual void RegisterComponents(const std::string& page, const std::vector<const TClassInfo*>& classes) = 0;
  virtual void UnregisterComponents(const std::vector<const TClassInfo*>& classes) = 0;

  static HostServices* Current();
  static void Install(HostServices* services);  // not owned
};
