#pragma once
// TSpeedButton: a graphic control with a caption and a glyph. Buttons of one parent with the same
// nonzero GroupIndex form a group in which at most one is down; a group that does not allow all
// up keeps its down button down until another one goes down.

#include <memory>
#include <string>

#include "platform/controls/controls.h"

enum class TButtonLayout : std::uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
using enum TButtonLayout;

class TSpeedButton : public TGraphicControl {
  TROVIX_CLASS_INFO
 public:
  explicit TSpeedButton(TComponent* owner);
  ~TSpeedButton() override;
  void SetParent(TWinControl* parent) override;
  TBitmap* Glyph() { return &FGlyph; }
  const TBitmap& Glyph() const { return FGlyph; }
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout layout);
  int Margin() const { return FMargin; }
  void SetMargin(int margin);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int spacing);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int index);
  bool Down() const { return FDown; }
  void SetDown(bool down);
  bool AllowAllUp() const;
  void SetAllowAllUp(bool allow);
  // Whether the mouse holds the button pressed right now.
  bool Pressed() const { return FPressed; }
  void PaintTo(TCanvas& canvas) override;
  // Where the glyph and the caption stand for the current layout, in client coordinates.
  void GlyphAndCaptionPlaces(TCanvas& canvas, TPoint& glyph, TPoint& caption) const;

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Dispatch(TMessage& message) override;

 private:
  // The group this button belongs to (its parent keeps it), nullptr outside a group.
  TControlGroup* Group() const { return FGroupIndex != 0 && Parent() ? Parent()->Group(FGroupIndex) : nullptr; }
  void JoinGroup();
  void LeaveGroup();
  // Makes this button the group's down one; the one that was down goes up.
  void TakeDown(TControlGroup& group);
  TBitmap FGlyph;
  TButtonLayout FLayout = blGlyphLeft;
  int FMargin = -1;
  int FSpacing = 4;
  int FGroupIndex = 0;
  bool FDown = false;
  // Outside a group; a group keeps one AllowAllUp for all its buttons.
  bool FAllowAllUp = false;
  bool FPressed = false;
};
