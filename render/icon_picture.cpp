#include "render/icon_picture.h"

#include <algorithm>
#include <numeric>

#include "platform/classes/component_filer.h"
#include "platform/controls/graphics.h"
#include "platform/designer/icon_windows.h"
#include "platform/system/modules.h"
#include "platform/system/window_system.h"
#include "render/rect_ops.h"

using rects::Intersect;
using rects::IsEmpty;

namespace {

// The room a caption leaves on each side of its text, as the designer sizes caption windows.
constexpr int CaptionPadding = 2;
// How far a caption moved aside still reaches under its icon, past the icon's middle.
constexpr int CaptionUnderIcon = 6;
const std::string Ellipsis = "\xE2\x80\xA6";

// The palette picture of a component's class, or of its nearest ancestor that has one, as the
// designer finds it in the loaded modules. The caller deletes it.
HBITMAP PalettePicture(const TComponent& component) {
  for (const TClassInfo* cls = &component.ClassType(); cls != nullptr; cls = cls->Parent)
    for (TLibModule* module = LibModuleList(); module != nullptr; module = module->Next)
      if (HBITMAP bitmap = LoadBitmapA(module->ResInstance, cls->Name.c_str())) return bitmap;
  return 0;
}

// What an icon shows of a class that has no palette picture, nor an ancestor that has one: a
// component's body with pins on two sides, in the middle of the face, so that it reads as a
// component and not as an empty button.
void PaintGenericPicture(TCanvas& canvas, const TRect& face) {
  const int cx = (face.Left + face.Right) / 2, cy = (face.Top + face.Bottom) / 2;
  const TRect body = Rect(cx - 6, cy - 8, cx + 6, cy + 8);
  canvas.Brush.Color = clGray;
  for (int pin = 0; pin < 4; ++pin) {
    const int y = body.Top + 2 + pin * 4;
    canvas.FillRect(Rect(body.Left - 3, y, body.Left, y + 2));
    canvas.FillRect(Rect(body.Right, y, body.Right + 3, y + 2));
  }
  canvas.Pen.Color = clBlack;
  canvas.Brush.Color = clTeal;
  canvas.Rectangle(body);
  // Lit from the top left, with the notch that marks its first pin.
  canvas.Pen.Color = clWhite;
  canvas.MoveTo(body.Left + 1, body.Bottom - 2);
  canvas.LineTo(body.Left + 1, body.Top + 1);
  canvas.LineTo(body.Right - 1, body.Top + 1);
  canvas.Brush.Color = clWhite;
  canvas.FillRect(Rect(body.Left + 3, body.Top + 3, body.Left + 5, body.Top + 5));
}

bool NestsInAnother(const TComponent& component) {
  return component.GetParentComponent() || StreamedInsideAnother(component);
}

bool RowsMeet(const TRect& a, const TRect& b) { return a.Top < b.Bottom && b.Top < a.Bottom; }

int CentreX(const TRect& r) { return (r.Left + r.Right) / 2; }

// Where each UTF-8 character of text starts, and the text's length last.
std::vector<std::size_t> CharacterStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

}  // namespace

DeviceContext::FontSpec IconPictures::Font() { return TFont().Spec(); }

int IconPictures::TextWidth(const std::string& text, DeviceContext& dc) {
  auto found = FWidths.find(text);
  if (found != FWidths.end()) return found->second;
  const int width = dc.TextExtent(text, Font()).X;
  FWidths.emplace(text, width);
  return width;
}

int IconPictures::TextHeight(DeviceContext& dc) {
  if (FTextHeight == 0) FTextHeight = dc.TextExtent("Wg_", Font()).Y;
  return FTextHeight;
}

void IconPictures::Prepare(const IconWindows* icons, const TRect& area, DeviceContext& dc) {
  FWindows.clear();
  FCaptions.clear();
  if (!icons) return;
  WindowSystem& ws = WindowSystem::Current();
  std::vector<TRect> iconRects;  // of the icons that show
  std::vector<int> centres;      // of each caption's icon
  std::vector<std::size_t> ownIcon;
  for (const TComponent* component : icons->Components()) {
    const HWND icon = icons->IconOf(component), caption = icons->CaptionOf(component);
    if (!ws.IsWindow(icon) || NestsInAnother(*component)) continue;
    const TRect iconRect = ws.ScreenRect(icon);
    // A collector keeps the icons of what it shows far off the form.
    if (IsEmpty(Intersect(iconRect, area))) continue;
    FWindows[icon] = {component, -1};
    iconRects.push_back(iconRect);
    if (!ws.IsWindow(caption)) continue;
    const TRect window = ws.ScreenRect(caption);
    const int width = TextWidth(component->Name(), dc) + 2 * CaptionPadding;
    // As tall as the face needs, so that an underscore or a descender shows.
    const int height = std::max(window.Height(), TextHeight(dc) + 1);
    TRect box{(window.Left + window.Right - width) / 2, window.Top, 0, window.Top + height};
    box.Right = box.Left + width;
    // Within the area: moved in from an edge, or as wide as the area when it is wider.
    if (box.Width() >= area.Width()) {
      box.Left = area.Left;
      box.Right = area.Right;
    } else if (box.Left < area.Left) {
      box = rects::Offset(box, {area.Left - box.Left, 0});
    } else if (box.Right > area.Right) {
      box = rects::Offset(box, {area.Right - box.Right, 0});
    }
    FWindows[caption] = {component, static_cast<int>(FCaptions.size())};
    FCaptions.push_back({component, box, component->Name()});
    centres.push_back(CentreX(iconRect));
    ownIcon.push_back(iconRects.size() - 1);
  }
  // Another icon beside a caption ends it, unless the caption's own middle lies under that icon.
  auto endBeforeIcons = [&](std::size_t i) {
    TRect& box = FCaptions[i].Box;
    for (std::size_t k = 0; k < iconRects.size(); ++k) {
      const TRect& other = iconRects[k];
      if (k == ownIcon[i] || !RowsMeet(box, other) || other.Right <= box.Left || other.Left >= box.Right) continue;
      if (other.Left <= centres[i] && centres[i] < other.Right) continue;
      if (CentreX(other) < centres[i]) box.Left = std::max(box.Left, other.Right);
      else box.Right = std::min(box.Right, other.Left);
    }
  };
  for (std::size_t i = 0; i < FCaptions.size(); ++i) endBeforeIcons(i);
  // Neighbouring captions share the room between them, from the left: the right one first moves
  // right into free room, as far as it still lies under its icon's middle and within the area.
  std::vector<std::size_t> order(FCaptions.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return centres[a] < centres[b]; });
  for (std::size_t n = 0; n < order.size(); ++n) {
    TRect& right = FCaptions[order[n]].Box;
    for (std::size_t m = 0; m < n; ++m) {
      TRect& left = FCaptions[order[m]].Box;
      if (!RowsMeet(left, right) || left.Right <= right.Left || left.Left >= right.Right) continue;
      const int shift = std::min(
          {left.Right - right.Left, centres[order[n]] - CaptionUnderIcon - right.Left, area.Right - right.Right});
      if (shift > 0) {
        right = rects::Offset(right, {shift, 0});
        endBeforeIcons(order[n]);
      }
      if (left.Right <= right.Left) continue;
      const int middle = (centres[order[m]] + centres[order[n]]) / 2;
      if (left.Right <= middle) {
        right.Left = left.Right;
      } else if (right.Left >= middle) {
        left.Right = right.Left;
      } else {
        left.Right = middle;
        right.Left = middle;
      }
    }
  }
  // What a shortened caption still holds of its name.
  for (std::size_t i = 0; i < FCaptions.size(); ++i) {
    Caption& caption = FCaptions[i];
    const int room = caption.Box.Width() - 2 * CaptionPadding;
    if (TextWidth(caption.Text, dc) <= room) continue;
    const std::vector<std::size_t> starts = CharacterStarts(caption.Text);
    std::size_t lo = 0, hi = starts.size() - 1;  // characters kept: lo fits, more than hi does not
    while (lo < hi) {
      const std::size_t mid = (lo + hi + 1) / 2;
      if (TextWidth(caption.Text.substr(0, starts[mid]) + Ellipsis, dc) <= room) lo = mid;
      else hi = mid - 1;
    }
    caption.Text =
        lo == 0 && TextWidth(Ellipsis, dc) > room ? std::string() : caption.Text.substr(0, starts[lo]) + Ellipsis;
  }
}

void IconPictures::Paint(CairoDeviceContext& dc, HWND window, TPoint origin, const TRect& clipTo,
                         TColor surface) const {
  auto found = FWindows.find(window);
  if (found == FWindows.end()) return;
  const Shown& shown = found->second;
  if (shown.Caption >= 0) {
    const Caption& caption = FCaptions[static_cast<std::size_t>(shown.Caption)];
    const TRect box = rects::Offset(caption.Box, origin);
    const TRect clip = Intersect(box, clipTo);
    if (IsEmpty(clip) || caption.Text.empty()) return;
    dc.PushClip(clip);
    dc.FillRect(box, ColorToRGB(surface));
    const int width = dc.TextExtent(caption.Text, Font()).X;
    dc.Text(box.Left + (box.Width() - width) / 2, box.Top, caption.Text, Font(), ColorToRGB(clWindowText), clip);
    dc.PopClip();
    return;
  }
  const TRect rect = rects::Offset(WindowSystem::Current().ScreenRect(window), origin);
  const TRect clip = Intersect(rect, clipTo);
  if (IsEmpty(clip)) return;
  dc.PushClip(clip);
  TCanvas canvas;
  canvas.SetDevice(&dc, {rect.Left, rect.Top}, clip);
  const TRect face = Rect(0, 0, rect.Width(), rect.Height());
  canvas.Brush.Color = clBtnFace;
  canvas.FillRect(face);
  canvas.DrawEdge(face, EDGE_RAISED, BF_RECT);
  TBitmap picture;
  picture.SetHandle(PalettePicture(*shown.Component));  // deleted with picture
  if (!picture.Empty())
    canvas.Draw((rect.Width() - picture.Width()) / 2, (rect.Height() - picture.Height()) / 2, picture, true);
  else PaintGenericPicture(canvas, face);
  dc.PopClip();
}
