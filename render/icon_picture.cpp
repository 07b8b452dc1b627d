#include "render/icon_picture.h"

#include <algorithm>

#include "platform/classes/component_filer.h"
#include "platform/controls/graphics.h"
#include "platform/system/modules.h"
#include "platform/system/window_system.h"
#include "render/rect_ops.h"

using rects::Intersect;
using rects::IsEmpty;

namespace {

constexpr int IconSize = 28;

// The palette picture of a component's class, or of its nearest ancestor that has one, as the
// designer finds it in the loaded modules. The caller deletes it.
HBITMAP PalettePicture(const TComponent& component) {
  for (const TClassInfo* cls = &component.ClassType(); cls != nullptr; cls = cls->Parent)
    for (TLibModule* module = LibModuleList(); module != nullptr; module = module->Next)
      if (HBITMAP bitmap = LoadBitmapA(module->ResInstance, cls->Name.c_str())) return bitmap;
  return 0;
}

bool NestsInAnother(const TComponent& component) {
  return component.GetParentComponent() || StreamedInsideAnother(component);
}

}  // namespace

void PaintIconWindow(CairoDeviceContext& dc, HWND window, TPoint origin, const TRect& clipTo,
                     const IconOwnerLookup& iconOwner, TColor surface) {
  WindowSystem& ws = WindowSystem::Current();
  const TRect screen = ws.ScreenRect(window);
  const TRect rect = rects::Offset(screen, origin);
  TRect client = ws.ClientRect(window);
  const bool icon = client.Width() == IconSize && client.Height() == IconSize;
  const TComponent* component = nullptr;
  // The designer sizes a caption to the name; in this face the name may need more, so the text
  // is centred under the icon and takes the room it needs.
  TRect box = rect;
  DeviceContext::FontSpec font = TFont().Spec();
  if (!icon) {
    // No name is that long: what lies this far from the clip needs no lookup.
    constexpr int Reach = 256;
    if (IsEmpty(Intersect(Rect(rect.Left - Reach, rect.Top, rect.Right + Reach, rect.Bottom), clipTo))) return;
    component = iconOwner ? iconOwner(window) : nullptr;
    if (!component || NestsInAnother(*component)) return;
    int width = dc.TextExtent(component->Name(), font).X + 2;
    if (width > box.Width()) {
      box.Left = (rect.Left + rect.Right - width) / 2;
      box.Right = box.Left + width;
    }
  }
  TRect clip = Intersect(box, clipTo);
  if (IsEmpty(clip)) return;
  if (icon) {
    component = iconOwner ? iconOwner(window) : nullptr;
    if (component && NestsInAnother(*component)) return;
  }
  dc.PushClip(clip);
  TCanvas canvas;
  canvas.SetDevice(&dc, {box.Left, box.Top}, clip);
  if (icon) {
    TRect face = Rect(0, 0, rect.Width(), rect.Height());
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(face);
    canvas.DrawEdge(face, EDGE_RAISED, BF_RECT);
    if (component) {
      TBitmap picture;
      picture.SetHandle(PalettePicture(*component));  // deleted with picture
      if (!picture.Empty())
        canvas.Draw((rect.Width() - picture.Width()) / 2, (rect.Height() - picture.Height()) / 2, picture, true);
    }
  } else {
    const std::string& name = component->Name();
    canvas.Brush.Color = surface;
    canvas.FillRect(Rect(0, 0, box.Width(), box.Height()));
    canvas.Font().SetColor(clWindowText);
    canvas.TextRect(Rect(0, 0, box.Width(), box.Height()), (box.Width() - canvas.TextWidth(name)) / 2, 0, name);
  }
  dc.PopClip();
}
