#include "render/module_picture.h"

#include <algorithm>

#include "platform/system/window_system.h"
#include "render/property_values.h"

ModulePicture::ModulePicture(const TComponent& module, HWND window, const IconWindows* icons)
    : FModule(module), FWindow(window), FIconWindows(icons) {}

void ModulePicture::PaintAll() {
  WindowSystem& ws = WindowSystem::Current();
  const PropertyValues values(FModule);
  constexpr int Limit = 8192;
  int width = static_cast<int>(std::clamp<std::int64_t>(values.Integer("Width", 0), 0, Limit));
  int height = static_cast<int>(std::clamp<std::int64_t>(values.Integer("Height", 0), 0, Limit));
  const TPoint client = ws.IsWindow(FWindow) ? ws.ClientOrigin(FWindow) : TPoint{};
  const std::vector<HWND> children = ws.IsWindow(FWindow) ? ws.ChildrenOf(FWindow) : std::vector<HWND>{};
  for (HWND child : children) {
    const TRect r = ws.ScreenRect(child);
    width = std::max(width, std::min(r.Right - client.X + 8, Limit));
    height = std::max(height, std::min(r.Bottom - client.Y + 8, Limit));
  }
  if (width == 0 || height == 0) {
    width = std::max(width, 400);
    height = std::max(height, 300);
  }
  FDevice = std::make_unique<CairoDeviceContext>(width, height);
  FDevice->FillRect(Rect(0, 0, width, height), ColorToRGB(clWindow));
  FIcons.Prepare(FIconWindows, Bounds(client.X, client.Y, width, height), *FDevice);
  const TRect all = Rect(0, 0, width, height);
  for (HWND child : children)
    if (ws.Target(child) == nullptr) FIcons.Paint(*FDevice, child, {-client.X, -client.Y}, all, clWindow);
}
