#pragma once
// The pieces the stand-ins' looks are drawn from: faces, sunken fields, small buttons with
// arrows, scroll bars, check marks, text placed by alignment, and the font a control shows.

#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "render/property_values.h"

namespace look {

void Face(TCanvas& canvas, const TRect& r, TColor color);
// A sunken field in a colour (an edit's, a list's).
void Field(TCanvas& canvas, const TRect& r, TColor color);
// A small square with a raised face, for the drop-down and scroll buttons.
void SmallButton(TCanvas& canvas, const TRect& r);
enum class Arrow { Up, Down, Left, Right };
// A small filled triangle centred in r.
void ArrowMark(TCanvas& canvas, const TRect& r, Arrow direction, TColor color = clBtnText);
// A check box's box (or a radio button's), checked or not, at its top-left corner.
void CheckMark(TCanvas& canvas, int left, int top, bool checked, bool radio, bool enabled);
// A scroll bar along r: its two buttons and a thumb at the start.
void ScrollBar(TCanvas& canvas, const TRect& r, bool vertical);
// Which scroll bars a ScrollBars value shows.
struct Bars {
  bool Vertical = false;
  bool Horizontal = false;
};
Bars ScrollBarsOf(const std::string& value);
// Draws the bars inside r, and returns what is left for the content.
TRect PaintScrollBars(TCanvas& canvas, const TRect& r, Bars bars);
constexpr int ScrollBarSize = 16;

// What shows of a control that paints itself at run time, or of an empty image: a dashed outline.
void DashedOutline(TCanvas& canvas, const TRect& r);

void Text(TCanvas& canvas, const TRect& box, int x, int y, const std::string& text, TColor color);
void CenteredText(TCanvas& canvas, const TRect& box, const std::string& text, TColor color);
enum class Align { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
Align AlignmentOf(const std::string& value, Align fallback = Align::Left);
// Text laid into box by alignment, broken into lines at spaces when wrapping (and at line
// breaks always); the lines that fit are drawn.
void PlacedText(TCanvas& canvas, const TRect& box, const std::string& text, Align align, VAlign valign, bool wrap,
                TColor color);
// The lines of text as drawn within width (wrapping at spaces when asked).
std::vector<std::string> Lines(TCanvas& canvas, const std::string& text, int width, bool wrap);

// The font a control shows: its file's Font, else its parent's, up to the form's (a font that
// starts as the platform's default).
void FontOf(const TControl& control, TFont& font);
// The text colour of an enabled or disabled control.
TColor TextColor(const TControl& control, TColor enabled);
bool IsEnabled(const TControl& control);

}  // namespace look
