#pragma once
// The picture of a data module as its designer shows it: a plain surface, as large as the module's
// file says (and at least as large as its icons need), with the icons of its components.

#include <memory>
#include <string>

#include "render/cairo_device.h"
#include "render/icon_picture.h"

class ModulePicture {
 public:
  // window: the designer's window of the module, whose children are the icon windows; icons:
  // the designer's icon windows of the module (nullptr when it has none).
  ModulePicture(const TComponent& module, HWND window, const IconWindows* icons);
  void PaintAll();
  CairoDeviceContext& Device() { return *FDevice; }
  bool WritePng(const std::string& path, std::string& error) { return FDevice->WritePng(path, error); }

 private:
  const TComponent& FModule;
  HWND FWindow;
  const IconWindows* FIconWindows;
  IconPictures FIcons;
  std::unique_ptr<CairoDeviceContext> FDevice;
};
