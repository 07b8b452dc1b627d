#pragma once
// The looks of the views whose items the libraries store as binary data of their own
// (stored_items.h): tree views with their nodes and list views with their columns and items.

#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "render/image_links.h"

// The nodes of a tree view, one a row, indented by level, with expand buttons, lines and the
// images of its Images list as ShowButtons, ShowLines and ShowRoot (this dialect: Options) say.
// A node shows its children when its stream says it is expanded (only this dialect's does).
// Nodes that cannot be read are a crossed box, with a warning naming the control and the reason.
// Both views find an image list of another form through others, when given.
void PaintTreeView(TControl& control, TCanvas& canvas, const TRect& r, TColor color, const OtherFormLookup* others,
                   std::vector<std::string>* warnings);
// A list view in its ViewStyle: the report style with its column headers and a row an item (its
// caption, then its sub-items in the columns after the first), the list and small-icon styles a
// column of captions, the icon style its items' images in a grid with their captions beneath.
void PaintListView(TControl& control, TCanvas& canvas, const TRect& r, TColor color, const OtherFormLookup* others,
                   std::vector<std::string>* warnings);
