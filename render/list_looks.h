#pragma once
// The looks of the stand-ins that show contents: memo lines, list and check-list items, grids with their fixed rows and
// columns, status bar panels, the data navigator, date pickers' text, and pictures.

#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "render/property_values.h"

void PaintMemo(TControl& control, TCanvas& canvas, const TRect& r, TColor color);
// A check-list box shows each item's check state as this dialect's file stores them ("Data"); the
// other dialect stores none, and its items show unchecked. States that cannot be read show
// unchecked, with a warning.
void PaintListBox(TControl& control, TCanvas& canvas, const TRect& r, TColor color, bool checks,
                  std::vector<std::string>* warnings = nullptr);
void PaintGrid(TControl& control, TCanvas& canvas, const TRect& r, TColor color);
void PaintStatusBar(TControl& control, TCanvas& canvas, const TRect& r);
void PaintNavigator(TCanvas& canvas, const TRect& r);
// An image's picture, as its Stretch, Proportional and Center say; a picture that cannot be
// decoded is a crossed box, with a warning naming the control and the reason.
void PaintPicture(TControl& control, TCanvas& canvas, const TRect& r, std::vector<std::string>* warnings);
void CrossedBox(TCanvas& canvas, const TRect& r);
struct DecodedPicture;
// Draws a decoded picture into target (canvas coordinates); false on a canvas without pixels.
bool DrawPictureData(TCanvas& canvas, const TRect& target, const DecodedPicture& picture);
// A date picker's Date (or its Time, for a time picker) as the picker shows it.
std::string DatePickerText(const PropertyValues& values);
