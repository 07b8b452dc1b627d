#pragma once
// The record of one collected component.

#include <memory>
#include <string>

#include "platform/classes/shared_text.h"
#include "platform/controls/buttons.h"

struct TNVC {
  // The collected component's name: the key by which the record finds its component and by which
  // collectors of one form keep out of each other's way.
  std::string Name;
  // The component's class name when it was collected, kept once for all the records of the class.
  TSharedText ClassName;
  // The live component; not owned. Nil until a refresh finds the component by Name, and cleared
  // again the moment the component is destroyed.
  TComponent* Component = nullptr;
  // What the button shows.
  std::string Title;
  // The record's button on the bar: no platform owner, the collector as parent.
  std::unique_ptr<TSpeedButton> Button;
};
