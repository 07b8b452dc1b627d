#include "render/stand_in_look.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/controls/buttons.h"
#include "platform/controls/forms.h"
#include "platform/controls/page_area.h"
#include "platform/controls/tabs.h"
#include "platform/designer/catalogue.h"
#include "platform/designer/stand_in.h"
#include "render/image_list.h"
#include "render/item_view_looks.h"
#include "render/list_looks.h"
#include "render/look_kit.h"
#include "render/picture_data.h"
#include "render/property_values.h"
#include "render/stored_items.h"

using namespace look;

namespace {

struct FamilyName {
  const char* Class;
  StandInFamily Family;
};

// Searched for each class of the chain from the most derived up, so the nearest one decides
// (a TDBNavigator is a panel underneath, but looks like a navigator). Classes the catalogue does
// not know are named too: their stand-ins have no chain above themselves.
constexpr FamilyName Families[] = {
    {"TDBNavigator", StandInFamily::Navigator},
    {"TBitBtn", StandInFamily::Button},
    {"TButton", StandInFamily::Button},
    {"TCustomCheckBox", StandInFamily::CheckBox},
    {"TRadioButton", StandInFamily::RadioButton},
    {"TCustomMemo", StandInFamily::Memo},
    {"TCustomSpinEdit", StandInFamily::SpinEdit},
    {"TSpinEdit", StandInFamily::SpinEdit},
    {"TFloatSpinEdit", StandInFamily::SpinEdit},
    {"TCustomEdit", StandInFamily::Edit},
    {"TCustomEditButton", StandInFamily::EditButton},
    {"TButtonedEdit", StandInFamily::Edit},
    {"TCustomCombo", StandInFamily::ComboBox},
    {"TColorBox", StandInFamily::ComboBox},
    {"TDBLookupComboBox", StandInFamily::ComboBox},
    {"TDateTimePicker", StandInFamily::DatePicker},
    {"TCustomDateTimePicker", StandInFamily::DatePicker},
    {"TCheckListBox", StandInFamily::CheckListBox},
    {"TCustomCheckListBox", StandInFamily::CheckListBox},
    {"TCustomListBox", StandInFamily::ListBox},
    {"TDBLookupListBox", StandInFamily::ListBox},
    {"TCustomListView", StandInFamily::ListView},
    {"TCustomTreeView", StandInFamily::TreeView},
    {"TCustomLabel", StandInFamily::Label},
    {"TCustomLinkLabel", StandInFamily::LinkLabel},
    {"TStaticText", StandInFamily::Label},
    {"TCustomStaticText", StandInFamily::Label},
    {"TCustomRadioGroup", StandInFamily::RadioGroup},
    {"TCheckGroup", StandInFamily::CheckGroup},
    {"TCustomCheckGroup", StandInFamily::CheckGroup},
    {"TCustomGroupBox", StandInFamily::GroupBox},
    {"TCustomPanel", StandInFamily::Panel},
    {"TToolBar", StandInFamily::ToolBar},
    {"TToolWindow", StandInFamily::Panel},
    {"TScrollBox", StandInFamily::ScrollBox},
    {"TScrollingWinControl", StandInFamily::Panel},
    {"TCustomStatusBar", StandInFamily::StatusBar},
    {"TCustomGrid", StandInFamily::Grid},
    {"TCustomTabControl", StandInFamily::PageControl},
    {"TTabSheet", StandInFamily::TabSheet},
    {"TToolButton", StandInFamily::ToolButton},
    {"TTrackBar", StandInFamily::TrackBar},
    {"TCustomTrackBar", StandInFamily::TrackBar},
    {"TProgressBar", StandInFamily::ProgressBar},
    {"TCustomProgressBar", StandInFamily::ProgressBar},
    {"TCustomUpDown", StandInFamily::UpDown},
    {"TScrollBar", StandInFamily::ScrollBar},
    {"TSplitter", StandInFamily::Splitter},
    {"TBevel", StandInFamily::Bevel},
    {"TShape", StandInFamily::Shape},
    {"TPaintBox", StandInFamily::PaintBox},
    {"TImage", StandInFamily::Image},
    {"TDBImage", StandInFamily::Image},
};

std::string ShownCaptionOf(const TControl& control, const OtherFormLookup* others = nullptr) {
  return ShownCaption(CaptionOf(control, others));
}

// Whether a control shows its parent's colour: while ParentColor holds, as its file or else its
// class says. A Color of its own in the file turns it off, as reading that Color does; a control
// whose class publishes no ParentColor follows its parent only where its file says so.
bool FollowsParentColor(const PropertyValues& values) {
  if (values.InFile("ParentColor")) return values.Boolean("ParentColor", false);
  return !values.InFile("Color") && values.Has("ParentColor") && values.Boolean("ParentColor", false);
}

}  // namespace

TColor ShownColor(const TControl& control, TColor fallback) {
  const TControl* shown = &control;
  while (FollowsParentColor(PropertyValues(*shown))) {
    // A root that takes its parent's colour has the face of what it stands on in the designer.
    if (!shown->Parent()) return clBtnFace;
    shown = shown->Parent();
  }
  const TColor color = PropertyValues(*shown).Color("Color", clNone);
  if (color != clNone && color != clDefault) return color;
  return shown == &control ? fallback : clBtnFace;
}

namespace {

// A push button's face; a speed button's is sunken while it is down, and a flat one that is up
// has no edge.
void PaintButton(TControl& control, TCanvas& canvas, const TRect& r, const std::string& caption, bool speed = false) {
  const PropertyValues values(control);
  Face(canvas, r, clBtnFace);
  TRect edge = r;
  if (values.Boolean("Default", false)) {
    canvas.Pen.Color = clWindowFrame;
    canvas.Brush.Color = clBtnFace;
    canvas.Rectangle(r);
    edge = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  const bool down = speed && values.Boolean("Down", false);
  if (down) canvas.DrawEdge(edge, EDGE_SUNKEN, BF_RECT);
  else if (!speed || !values.Boolean("Flat", false)) canvas.DrawEdge(edge, EDGE_RAISED, BF_RECT);
  std::string text = caption;
  // A bitmap button of a kind has that kind's caption when its file gives none.
  if (text.empty() && values.Boolean("ShowCaption", true)) {
    struct KindCaption {
      const char* Kind;
      const char* Caption;
    };
    static constexpr KindCaption kinds[] = {
        {"bkOK", "OK"},       {"bkCancel", "Cancel"}, {"bkHelp", "Help"},   {"bkYes", "Yes"},       {"bkNo", "No"},
        {"bkClose", "Close"}, {"bkAbort", "Abort"},   {"bkRetry", "Retry"}, {"bkIgnore", "Ignore"}, {"bkAll", "All"}};
    const std::string kind = values.Text("Kind");
    for (const KindCaption& k : kinds)
      if (kind == k.Kind) text = k.Caption;
  }
  TRect box = Rect(r.Left + 3, r.Top + 2, r.Right - 3, r.Bottom - 2);
  // A glyph left of the caption: the first of its NumGlyphs images, its bottom-left colour clear.
  if (const TFormValue* glyph = values.Find("Glyph.Data"); glyph && glyph->Type == vaBinary) {
    DecodedPicture picture;
    std::string error;
    if (DecodePictureData(glyph->Text, picture, error)) {
      const int count = static_cast<int>(std::clamp<std::int64_t>(values.Integer("NumGlyphs", 1), 1, 4));
      DecodedPicture first;
      first.Width = std::max(picture.Width / count, 1);
      first.Height = picture.Height;
      const std::uint32_t clear = picture.Argb[static_cast<std::size_t>(picture.Height - 1) * picture.Width];
      for (int y = 0; y < first.Height; ++y)
        for (int x = 0; x < first.Width; ++x) {
          const std::uint32_t p = picture.Argb[static_cast<std::size_t>(y) * picture.Width + x];
          first.Argb.push_back(p == clear ? 0 : p);
        }
      const int textWidth = text.empty() ? 0 : canvas.TextWidth(text) + 4;
      const int left = box.Left + std::max(0, (box.Width() - first.Width - textWidth) / 2);
      DrawPictureData(canvas, Bounds(left, box.Top + (box.Height() - first.Height) / 2, first.Width, first.Height),
                      first);
      box.Left = left + first.Width + 4;
      box.Right = box.Left + textWidth;
    }
  }
  PlacedText(canvas, box, text, Align::Center, VAlign::Center, values.Boolean("WordWrap", false),
             TextColor(control, canvas.Font().Color()));
}

void PaintCheckBox(TControl& control, TCanvas& canvas, const TRect& r, const std::string& caption, bool radio) {
  const PropertyValues values(control);
  constexpr int box = 13;
  const int top = (r.Height() - box) / 2;
  const std::string state = values.Text("State");
  const bool checked = values.Boolean("Checked", false) || state == "cbChecked" || state == "cbGrayed";
  // Alignment says where the text lies: right of the box by default, left of it when asked.
  const bool textLeft = values.Text("Alignment") == "taLeftJustify";
  const int boxLeft = textLeft ? r.Right - box : 0;
  CheckMark(canvas, boxLeft, top, checked, radio, IsEnabled(control));
  const TRect text = textLeft ? Rect(0, 0, r.Right - box - 4, r.Bottom) : Rect(box + 4, 0, r.Right, r.Bottom);
  PlacedText(canvas, text, caption, Align::Left, VAlign::Center, values.Boolean("WordWrap", false),
             TextColor(control, canvas.Font().Color()));
}

void PaintEdit(TControl& control, TCanvas& canvas, const TRect& r, StandInFamily family) {
  const PropertyValues values(control);
  const bool framed = values.Text("BorderStyle") != "bsNone";
  if (framed) Field(canvas, r, ShownColor(control, clWindow));
  else Face(canvas, r, ShownColor(control, clWindow));
  TRect inner{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
  std::string text;
  if (family == StandInFamily::SpinEdit) {
    const TFormValue* value = values.Find("Value");
    if (value && IsIntegerType(value->Type)) text = std::to_string(value->Integer);
    else if (value && (value->Type == vaDouble || value->Type == vaExtended || value->Type == vaSingle))
      text = std::to_string(value->Float).substr(0, std::to_string(value->Float).find('.') + 3);
    else text = "0";
    const int w = std::min(16, inner.Width() / 2);
    const TRect up{inner.Right - w, inner.Top, inner.Right, inner.Top + inner.Height() / 2};
    const TRect down{inner.Right - w, up.Bottom, inner.Right, inner.Bottom};
    SmallButton(canvas, up);
    SmallButton(canvas, down);
    ArrowMark(canvas, up, Arrow::Up);
    ArrowMark(canvas, down, Arrow::Down);
    inner.Right -= w;
  } else {
    text = values.Text("Text");
    if (const std::string mask = values.Text("PasswordChar"); !mask.empty() && mask != "#0" && !text.empty())
      text = std::string(std::min<std::size_t>(text.size(), 64), mask[0]);
  }
  TColor color = TextColor(control, canvas.Font().Color());
  if (text.empty()) {
    text = values.Text("TextHint");
    color = clGrayText;
  }
  PlacedText(canvas, Rect(inner.Left + 1, inner.Top, inner.Right - 1, inner.Bottom), text,
             AlignmentOf(values.Text("Alignment")), VAlign::Center, false, color);
}

// An edit with its button at its right (a file name's, a folder's, a date's): the edit shows its
// Text (a file name edit's FileName, a folder edit's Directory), the button, ButtonWidth wide, an
// ellipsis.
void PaintEditButton(TControl& control, TCanvas& canvas, const TRect& r) {
  const PropertyValues values(control);
  const int button = static_cast<int>(std::clamp<std::int64_t>(values.Integer("ButtonWidth", 23), 0, r.Width()));
  const TRect edit{r.Left, r.Top, r.Right - button, r.Bottom};
  Field(canvas, edit, values.InFile("Color") ? values.Color("Color", clWindow) : clWindow);
  std::string text = values.Text("Text");
  for (const char* name : {"FileName", "Directory"})
    if (text.empty()) text = values.Text(name);
  PlacedText(canvas, Rect(edit.Left + 3, edit.Top + 2, edit.Right - 3, edit.Bottom - 2), text, Align::Left,
             VAlign::Center, false, TextColor(control, canvas.Font().Color()));
  if (button == 0) return;
  const TRect face{edit.Right, r.Top, r.Right, r.Bottom};
  Face(canvas, face, clBtnFace);
  canvas.DrawEdge(face, EDGE_RAISED, BF_RECT);
  CenteredText(canvas, face, "...", TextColor(control, clBtnText));
}

void PaintComboBox(TControl& control, TCanvas& canvas, const TRect& r, StandInFamily family) {
  const PropertyValues values(control);
  Field(canvas, r, ShownColor(control, clWindow));
  std::string text = values.Text("Text");
  const std::vector<std::string> items = values.Strings("Items.Strings");
  const std::int64_t index = values.Integer("ItemIndex", -1);
  if ((text.empty() || values.Text("Style") == "csDropDownList") && index >= 0 && index < std::ssize(items))
    text = items[static_cast<std::size_t>(index)];
  if (family == StandInFamily::DatePicker) text = DatePickerText(values);
  TRect button{r.Right - 2 - 16, r.Top + 2, r.Right - 2, r.Bottom - 2};
  const bool updown = family == StandInFamily::DatePicker && values.Text("Kind") == "dtkTime";
  if (updown) {
    const TRect up{button.Left, button.Top, button.Right, button.Top + button.Height() / 2};
    const TRect down{button.Left, up.Bottom, button.Right, button.Bottom};
    SmallButton(canvas, up);
    SmallButton(canvas, down);
    ArrowMark(canvas, up, Arrow::Up);
    ArrowMark(canvas, down, Arrow::Down);
  } else {
    SmallButton(canvas, button);
    ArrowMark(canvas, button, Arrow::Down);
  }
  PlacedText(canvas, Rect(r.Left + 4, r.Top + 2, button.Left - 1, r.Bottom - 2), text, Align::Left, VAlign::Center,
             false, TextColor(control, canvas.Font().Color()));
}

void PaintLabel(TControl& control, TCanvas& canvas, const TRect& r, const std::string& caption) {
  const PropertyValues values(control);
  const TColor color = ShownColor(control, clNone);
  if (color != clNone && !values.Boolean("Transparent", false)) Face(canvas, r, color);
  const std::string layout = values.Text("Layout");
  const VAlign valign = layout == "tlCenter" ? VAlign::Center : layout == "tlBottom" ? VAlign::Bottom : VAlign::Top;
  const bool wrap = values.Boolean("WordWrap", false);
  TRect box = r;
  // An auto-sized label is as wide as its text (see StandInAutoWidth).
  if (!wrap && values.Boolean("AutoSize", true)) box.Right = std::max(box.Right, canvas.TextWidth(caption));
  PlacedText(canvas, box, caption, AlignmentOf(values.Text("Alignment")), valign, wrap,
             TextColor(control, canvas.Font().Color()));
}

// A link label's caption: its text with the links its <a> tags mark drawn in the system's colour
// of links, underlined, on one line from the top left, the tags themselves left out.
void PaintLinkLabel(TControl& control, TCanvas& canvas, const TRect& r, const std::string& caption) {
  constexpr TColor LinkColor = 0xCC6600;  // RGB 0, 102, 204
  if (const TColor color = ShownColor(control, clNone); color != clNone) Face(canvas, r, color);
  const TColor plain = TextColor(control, canvas.Font().Color());
  const TFontStyles style = canvas.Font().Style();
  int x = 0;
  bool link = false;
  std::size_t at = 0;
  while (at < caption.size() && x < r.Right) {
    const std::size_t tag = caption.find('<', at);
    const std::string run = caption.substr(at, tag == std::string::npos ? std::string::npos : tag - at);
    if (!run.empty()) {
      TFontStyles shown = style;
      if (link) shown.Include(fsUnderline);
      canvas.Font().SetStyle(shown);
      Text(canvas, r, x, 0, run, link && IsEnabled(control) ? LinkColor : plain);
      x += canvas.TextWidth(run);
    }
    if (tag == std::string::npos) break;
    const std::size_t end = caption.find('>', tag);
    if (end == std::string::npos) {
      Text(canvas, r, x, 0, caption.substr(tag), plain);
      break;
    }
    const std::string_view name = std::string_view(caption).substr(tag + 1, end - tag - 1);
    if (name.size() >= 1 && (name[0] == 'a' || name[0] == 'A') && (name.size() == 1 || name[1] == ' ')) link = true;
    else if (name == "/a" || name == "/A") link = false;
    at = end + 1;
  }
  canvas.Font().SetStyle(style);
}

void PaintPanel(TControl& control, TCanvas& canvas, const TRect& r, const std::string& caption) {
  const PropertyValues values(control);
  Face(canvas, r, ShownColor(control, clBtnFace));
  TRect edge = r;
  if (values.Text("BorderStyle") == "bsSingle") {
    canvas.DrawEdge(edge, EDGE_SUNKEN, BF_RECT);
    edge = Rect(edge.Left + 2, edge.Top + 2, edge.Right - 2, edge.Bottom - 2);
  }
  const std::string outer = values.Text("BevelOuter", "bvRaised");
  if (outer != "bvNone" && outer != "bvSpace") {
    canvas.DrawEdge(edge, outer == "bvLowered" ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    edge = Rect(edge.Left + 1, edge.Top + 1, edge.Right - 1, edge.Bottom - 1);
  }
  const std::string inner = values.Text("BevelInner", "bvNone");
  if (inner != "bvNone" && inner != "bvSpace")
    canvas.DrawEdge(edge, inner == "bvLowered" ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  PlacedText(canvas, Rect(edge.Left + 2, edge.Top + 1, edge.Right - 2, edge.Bottom - 1), caption,
             AlignmentOf(values.Text("Alignment"), Align::Center), VAlign::Center, values.Boolean("WordWrap", false),
             TextColor(control, canvas.Font().Color()));
}

// The frame of a group box, and where its inside starts below the caption.
int PaintGroupFrame(TControl& control, TCanvas& canvas, const TRect& r, const std::string& caption) {
  Face(canvas, r, ShownColor(control, clBtnFace));
  const int mid = canvas.TextHeight("Wg") / 2;
  const TRect frame{r.Left, r.Top + mid, r.Right, r.Bottom};
  canvas.DrawEdge(frame, BDR_SUNKENOUTER, BF_RECT);
  canvas.DrawEdge(Rect(frame.Left + 1, frame.Top + 1, frame.Right, frame.Bottom), BDR_RAISEDINNER, BF_RECT);
  if (!caption.empty()) {
    const int w = canvas.TextWidth(caption);
    Face(canvas, Rect(7, 0, 9 + w + 2, mid * 2), ShownColor(control, clBtnFace));
    Text(canvas, r, 9, 0, caption, TextColor(control, canvas.Font().Color()));
  }
  return mid * 2;
}

// A radio group's (or check group's) items in Columns, evenly spread over its inside; the
// radio group's ItemIndex is checked.
// A radio group checks its ItemIndex; this dialect's check group stores its items' states in
// "Data" (the first bit of each: checked), which cannot be read shows them unchecked, with a warning.
void PaintItemGroup(TControl& control, TCanvas& canvas, const TRect& r, const std::string& caption, bool radio,
                    std::vector<std::string>* warnings) {
  const PropertyValues values(control);
  const int top = PaintGroupFrame(control, canvas, r, caption);
  const std::vector<std::string> items = values.Strings("Items.Strings");
  if (items.empty()) return;
  std::vector<std::uint8_t> states;
  if (const TFormValue* data = radio ? nullptr : values.Find("Data"); data && data->Type == vaBinary) {
    std::string error;
    if (!DecodeCheckStates(data->Text, states, error) && warnings)
      warnings->push_back(control.Name() + ".Data: " + error);
  }
  const int columns = static_cast<int>(std::clamp<std::int64_t>(values.Integer("Columns", 1), 1, 16));
  const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
  const TRect inside{r.Left + 8, r.Top + top, r.Right - 4, r.Bottom - 4};
  const int rowHeight = std::max(inside.Height() / rows, 1), columnWidth = std::max(inside.Width() / columns, 1);
  const std::int64_t index = values.Integer("ItemIndex", -1);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int column = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
    const TRect cell = Bounds(inside.Left + column * columnWidth, inside.Top + row * rowHeight, columnWidth, rowHeight);
    const bool checked = radio ? std::ssize(items) > index && static_cast<std::int64_t>(i) == index
                               : i < states.size() && (states[i] & 1) != 0;
    CheckMark(canvas, cell.Left, cell.Top + (cell.Height() - 13) / 2, checked, radio, IsEnabled(control));
    PlacedText(canvas, Rect(cell.Left + 17, cell.Top, cell.Right, cell.Bottom), ShownCaption(items[i]), Align::Left,
               VAlign::Center, false, TextColor(control, canvas.Font().Color()));
  }
}

// Between a tab's image and its caption.
constexpr int TabImageGap = 4;

// The tabs of a page control, or of a tab control (by its Tabs), as they are drawn in r: in a row,
// each as wide as its caption and the image of its sheet from the page control's Images.
std::vector<PageTab> TabsOf(const TControl& control, TCanvas& canvas, const TRect& r, const DrawingLayout& layout) {
  const PropertyValues values(control);
  std::vector<PageTab> tabs;
  if (!values.Boolean("ShowTabs", true)) return tabs;
  const TControl* active = layout.ActiveSheet(control);
  auto* win = dynamic_cast<const TWinControl*>(&control);
  if (win) {
    for (TControl* child : win->ControlList())
      if (IsTabSheet(*child) && PropertyValues(*child).Boolean("TabVisible", true))
        tabs.push_back({child, static_cast<int>(tabs.size()), {}, child == active, ShownCaptionOf(*child)});
  }
  if (tabs.empty()) {
    const std::int64_t index = values.Integer("TabIndex", 0);
    for (const std::string& text : values.Strings("Tabs.Strings"))
      tabs.push_back({nullptr, static_cast<int>(tabs.size()), {}, std::ssize(tabs) == index, ShownCaption(text)});
  }
  const int strip = win ? SheetAreaOf(*win).TabRow : TabStripHeight;
  if (const int column = layout.TabColumnWidth(control); column > 0) {
    // Tabs at a side, one under the other, the active one standing out and joined to the page.
    const bool left = values.Text("TabPosition") == "tpLeft";
    const int pageLeft = r.Left + column, pageRight = r.Right - column;
    int y = r.Top + 2;
    for (PageTab& t : tabs) {
      const int lift = t.Active ? 2 : 0;
      t.Bounds = left ? Rect(r.Left + 2 - lift, y - lift, pageLeft + 1, y + strip + lift)
                      : Rect(pageRight - 1, y - lift, r.Right - 2 + lift, y + strip + lift);
      y += strip;
    }
    return tabs;
  }
  const bool bottom = values.Text("TabPosition") == "tpBottom";
  const int pageTop = r.Top + strip, pageBottom = r.Bottom - strip;
  int x = r.Left + 2;
  for (PageTab& t : tabs) {
    DecodedPicture image;
    TPoint size;
    if (t.Sheet && ImageFromList(*t.Sheet, control, image, size, layout.OtherForms())) t.ImageWidth = size.X;
    const int w = canvas.TextWidth(t.Caption) + 12 + (t.ImageWidth > 0 ? t.ImageWidth + TabImageGap : 0);
    const int lift = t.Active ? 2 : 0;
    t.Bounds = bottom ? Rect(x - lift, pageBottom - 1, x + w + lift, r.Bottom - 2 + lift)
                      : Rect(x - lift, r.Top + 2 - lift, x + w + lift, pageTop + 1);
    x += w;
  }
  return tabs;
}

// The tabs in a row along the top (or the bottom), the active one raised and joined to the page.
void PaintPageControl(TControl& control, TCanvas& canvas, const TRect& r, const DrawingLayout& layout) {
  const PropertyValues values(control);
  Face(canvas, r, clBtnFace);
  const std::string position = values.Text("TabPosition");
  const bool left = position == "tpLeft", bottom = position == "tpBottom";
  auto* win = dynamic_cast<const TWinControl*>(&control);
  const int strip = win ? SheetAreaOf(*win).TabRow : TabStripHeight, column = layout.TabColumnWidth(control);
  TRect page = bottom ? Rect(r.Left, r.Top, r.Right, r.Bottom - strip) : Rect(r.Left, r.Top + strip, r.Right, r.Bottom);
  if (column > 0)
    page = left ? Rect(r.Left + column, r.Top, r.Right, r.Bottom) : Rect(r.Left, r.Top, r.Right - column, r.Bottom);
  canvas.DrawEdge(page, EDGE_RAISED, BF_RECT);
  const UINT open = column > 0 ? (left ? BF_LEFT : BF_RIGHT) | BF_TOP | BF_BOTTOM
                    : bottom   ? BF_LEFT | BF_BOTTOM | BF_RIGHT
                               : BF_LEFT | BF_TOP | BF_RIGHT;
  for (const PageTab& t : TabsOf(control, canvas, r, layout)) {
    Face(canvas, t.Bounds, clBtnFace);
    canvas.DrawEdge(t.Bounds, EDGE_RAISED, open);
    const int lift = t.Active ? 2 : 0;
    int left = t.Bounds.Left + (column > 0 ? 6 : 6 + lift);
    DecodedPicture image;
    TPoint size;
    if (t.ImageWidth > 0 && ImageFromList(*t.Sheet, control, image, size, layout.OtherForms())) {
      DrawPictureData(canvas, Bounds(left, t.Bounds.Top + (t.Bounds.Height() - size.Y) / 2, size.X, size.Y), image);
      left += size.X + TabImageGap;
    }
    Text(canvas, t.Bounds, left, t.Bounds.Top + (t.Bounds.Height() - canvas.TextHeight(t.Caption)) / 2, t.Caption,
         canvas.Font().Color());
  }
}

// The picture of an image collection's item by its name, else by its place: the first of its
// source images.
bool CollectionPicture(const TComponent& collection, const std::string& name, std::int64_t index,
                       DecodedPicture& picture) {
  const PropertyValues values(collection);  // holds the items read
  const std::vector<TFormCollectionItem>& items = values.Collection("Images");
  const TFormCollectionItem* found = nullptr;
  for (const TFormCollectionItem& item : items)
    if (const TFormValue* v = ItemValue(item, "Name"); !found && v && IsStringType(v->Type) && v->Text == name)
      found = &item;
  if (!found && index >= 0 && index < std::ssize(items)) found = &items[static_cast<std::size_t>(index)];
  const TFormValue* sources = found ? ItemValue(*found, "SourceImages") : nullptr;
  if (!sources || sources->Type != vaCollection || sources->Collection.empty()) return false;
  const TFormValue* data = ItemValue(sources->Collection.front(), "Image.Data");
  std::string error;
  return data && data->Type == vaBinary && DecodePictureData(data->Text, picture, error);
}

// The image of a tool button's ImageIndex (its action's, when it is linked to one) from its bar's
// image list: centred in its face, above the caption when the bar shows captions below the images,
// at the left when it shows them beside (List); the width it takes, 0 when there is none.
int PaintToolButtonImage(const TControl& control, TCanvas& canvas, const TRect& face, bool captions, bool list,
                         const OtherFormLookup* others) {
  DecodedPicture image;
  TPoint size;
  if (!control.Parent() || !ImageFromList(control, *control.Parent(), image, size, others)) return 0;
  const int middle = face.Top + (face.Height() - size.Y) / 2;
  if (captions && list) {
    DrawPictureData(canvas, Bounds(face.Left + 3, middle, size.X, size.Y), image);
    return size.X;
  }
  const int top = captions ? face.Top + 3 : middle;
  DrawPictureData(canvas, Bounds(face.Left + (face.Width() - size.X) / 2, top, size.X, size.Y), image);
  return size.X;
}

// A tool button: flat, its caption centred below its image when the bar shows captions, or beside
// it when the bar lists them (List); a separator is a gap with a groove in its middle.
void PaintToolButton(TControl& control, TCanvas& canvas, const TRect& r, const OtherFormLookup* others) {
  const PropertyValues values(control);
  const std::string style = values.Text("Style", "tbsButton");
  if (style == "tbsSeparator" || style == "tbsDivider") {
    const int mid = (r.Left + r.Right) / 2 - 1;
    canvas.DrawEdge(Rect(mid, r.Top + 2, mid + 2, r.Bottom - 2), BDR_SUNKENOUTER, BF_LEFT | BF_RIGHT);
    return;
  }
  const PropertyValues bar = control.Parent() ? PropertyValues(*control.Parent()) : values;
  const bool down = values.Boolean("Down", false);
  if (down) canvas.DrawEdge(r, BDR_SUNKENOUTER, BF_RECT);
  else if (!bar.Boolean("Flat", false)) canvas.DrawEdge(r, BDR_RAISEDINNER, BF_RECT);
  TRect face = r;
  if (style == "tbsDropDown") {
    face.Right -= 13;
    ArrowMark(canvas, Rect(face.Right, r.Top, r.Right, r.Bottom), Arrow::Down);
  }
  // A button shows its caption where its bar shows captions, unless it keeps its own to itself.
  const bool captions = bar.Boolean("ShowCaptions", false) && values.Boolean("ShowCaption", true);
  const bool list = bar.Boolean("List", false);
  const int image = PaintToolButtonImage(control, canvas, face, captions, list, others);
  if (!captions) return;
  const std::string caption = ShownCaptionOf(control, others);
  const TColor color = TextColor(control, clBtnText);
  if (list && image > 0)
    PlacedText(canvas, Rect(face.Left + image + 6, face.Top, face.Right - 2, face.Bottom), caption, Align::Left,
               VAlign::Center, false, color);
  else if (list)
    PlacedText(canvas, Rect(face.Left + 2, face.Top, face.Right - 2, face.Bottom), caption, Align::Center,
               VAlign::Center, false, color);
  else
    PlacedText(canvas, Rect(face.Left + 2, face.Bottom - canvas.TextHeight("Wg") - 2, face.Right - 2, face.Bottom),
               caption, Align::Center, VAlign::Bottom, false, color);
}

// The channel with the thumb at Position between Min and Max.
void PaintTrackBar(TControl& control, TCanvas& canvas, const TRect& r) {
  const PropertyValues values(control);
  Face(canvas, r, ShownColor(control, clBtnFace));
  const bool vertical = values.Text("Orientation") == "trVertical";
  const std::int64_t min = values.Integer("Min", 0), max = std::max(values.Integer("Max", 10), min + 1);
  const double at =
      static_cast<double>(std::clamp(values.Integer("Position", 0), min, max) - min) / static_cast<double>(max - min);
  if (vertical) {
    const int cx = r.Width() / 2;
    canvas.DrawEdge(Rect(cx - 2, r.Top + 8, cx + 2, r.Bottom - 8), EDGE_SUNKEN, BF_RECT);
    const int y = r.Top + 8 + static_cast<int>(at * (r.Height() - 16));
    SmallButton(canvas, Rect(cx - 10, y - 5, cx + 10, y + 5));
  } else {
    const int cy = r.Height() / 2;
    canvas.DrawEdge(Rect(r.Left + 8, cy - 2, r.Right - 8, cy + 2), EDGE_SUNKEN, BF_RECT);
    const int x = r.Left + 8 + static_cast<int>(at * (r.Width() - 16));
    SmallButton(canvas, Rect(x - 5, cy - 10, x + 5, cy + 10));
  }
}

void PaintProgressBar(TControl& control, TCanvas& canvas, const TRect& r) {
  const PropertyValues values(control);
  Field(canvas, r, clBtnFace);
  const std::int64_t min = values.Integer("Min", 0), max = std::max(values.Integer("Max", 100), min + 1);
  const double at =
      static_cast<double>(std::clamp(values.Integer("Position", 0), min, max) - min) / static_cast<double>(max - min);
  const TRect inner{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
  canvas.Brush.Color = clHighlight;
  if (values.Text("Orientation") == "pbVertical")
    canvas.FillRect(Rect(inner.Left, inner.Bottom - static_cast<int>(at * inner.Height()), inner.Right, inner.Bottom));
  else canvas.FillRect(Rect(inner.Left, inner.Top, inner.Left + static_cast<int>(at * inner.Width()), inner.Bottom));
}

void PaintUpDown(TControl& control, TCanvas& canvas, const TRect& r) {
  const bool horizontal = PropertyValues(control).Text("Orientation") == "udHorizontal";
  const TRect first =
      horizontal ? Rect(r.Left, r.Top, r.Width() / 2, r.Bottom) : Rect(r.Left, r.Top, r.Right, r.Height() / 2);
  const TRect second =
      horizontal ? Rect(first.Right, r.Top, r.Right, r.Bottom) : Rect(r.Left, first.Bottom, r.Right, r.Bottom);
  SmallButton(canvas, first);
  SmallButton(canvas, second);
  ArrowMark(canvas, first, horizontal ? Arrow::Left : Arrow::Up);
  ArrowMark(canvas, second, horizontal ? Arrow::Right : Arrow::Down);
}

// A bevel's lines or frame, lowered or raised.
void PaintBevel(TControl& control, TCanvas& canvas, const TRect& r) {
  const PropertyValues values(control);
  const std::string shape = values.Text("Shape", "bsBox");
  const UINT edge = values.Text("Style") == "bsRaised" ? BDR_RAISEDINNER : BDR_SUNKENOUTER;
  if (shape == "bsSpacer") return;
  if (shape == "bsFrame") {
    canvas.DrawEdge(r,
                    edge == BDR_RAISEDINNER ? (BDR_RAISEDOUTER | BDR_SUNKENINNER) : (BDR_SUNKENOUTER | BDR_RAISEDINNER),
                    BF_RECT);
    return;
  }
  const struct {
    const char* Shape;
    TRect Line;
  } lines[] = {
      {"bsTopLine", Rect(r.Left, r.Top, r.Right, r.Top + 2)},
      {"bsBottomLine", Rect(r.Left, r.Bottom - 2, r.Right, r.Bottom)},
      {"bsLeftLine", Rect(r.Left, r.Top, r.Left + 2, r.Bottom)},
      {"bsRightLine", Rect(r.Right - 2, r.Top, r.Right, r.Bottom)},
  };
  for (const auto& l : lines)
    if (shape == l.Shape) {
      const bool across = l.Line.Height() == 2;
      canvas.DrawEdge(
          l.Line, edge == BDR_RAISEDINNER ? (BDR_RAISEDOUTER | BDR_SUNKENINNER) : (BDR_SUNKENOUTER | BDR_RAISEDINNER),
          across ? (BF_TOP | BF_BOTTOM) : (BF_LEFT | BF_RIGHT));
      return;
    }
  canvas.DrawEdge(r, edge, BF_RECT);
}

// A shape in its brush and pen: rectangles, squares and rounded ones as boxes, ellipses and
// circles row by row.
void PaintShape(TControl& control, TCanvas& canvas, const TRect& r) {
  const PropertyValues values(control);
  const std::string shape = values.Text("Shape", "stRectangle");
  TRect box = r;
  if (shape == "stSquare" || shape == "stCircle" || shape == "stRoundSquare") {
    const int side = std::min(r.Width(), r.Height());
    box = Bounds(r.Left + (r.Width() - side) / 2, r.Top + (r.Height() - side) / 2, side, side);
  }
  const bool filled = values.Text("Brush.Style") != "bsClear";
  const TColor brush = values.Color("Brush.Color", clWhite), pen = values.Color("Pen.Color", clBlack);
  const bool outlined = values.Text("Pen.Style") != "psClear";
  if (shape == "stEllipse" || shape == "stCircle") {
    const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
    for (int y = 0; y < box.Height(); ++y) {
      const double dy = (y + 0.5 - ry) / ry;
      const int half = static_cast<int>(rx * std::sqrt(std::max(0.0, 1.0 - dy * dy)) + 0.5);
      const int cx = box.Left + box.Width() / 2;
      if (half <= 0) continue;
      if (filled) {
        canvas.Brush.Color = brush;
        canvas.FillRect(Rect(cx - half, box.Top + y, cx + half, box.Top + y + 1));
      }
      if (outlined) {
        canvas.Brush.Color = pen;
        canvas.FillRect(Rect(cx - half, box.Top + y, cx - half + 1, box.Top + y + 1));
        canvas.FillRect(Rect(cx + half - 1, box.Top + y, cx + half, box.Top + y + 1));
      }
    }
    return;
  }
  if (filled) Face(canvas, box, brush);
  if (outlined) {
    canvas.Pen.Color = pen;
    canvas.MoveTo(box.Left, box.Top);
    canvas.LineTo(box.Right - 1, box.Top);
    canvas.LineTo(box.Right - 1, box.Bottom - 1);
    canvas.LineTo(box.Left, box.Bottom - 1);
    canvas.LineTo(box.Left, box.Top);
  }
}

// The family named by the nearest class of the chain above the platform's own classes; None when
// none is named. Asked at every paint of every control, so each class is looked at once (class
// information lives for the process).
StandInFamily FamilyOfClass(const TClassInfo& cls) {
  static std::unordered_map<const TClassInfo*, StandInFamily> known;
  if (auto it = known.find(&cls); it != known.end()) return it->second;
  StandInFamily family = StandInFamily::None;
  for (const TClassInfo* c = &cls; c && family == StandInFamily::None; c = c->Parent) {
    if (c == &TCustomControl::StaticClass() || c == &TGraphicControl::StaticClass() ||
        c == &TWinControl::StaticClass() || c == &TControl::StaticClass())
      break;
    for (const FamilyName& f : Families)
      if (c->Name == f.Class) {
        family = f.Family;
        break;
      }
  }
  known.emplace(&cls, family);
  return family;
}

// A class that no catalogue knows (a package's own) is looked at by its name: most extend a
// standard control and say which (TComboBoxWithDelItems, TSynMemo, TKASToolBar). The first of
// these words that the name holds whole (followed by its end, a capital or a digit) decides.
constexpr FamilyName NameWords[] = {
    {"CheckListBox", StandInFamily::CheckListBox},
    {"ComboBox", StandInFamily::ComboBox},
    {"Combo", StandInFamily::ComboBox},
    {"ListBox", StandInFamily::ListBox},
    {"ListView", StandInFamily::ListView},
    {"TreeView", StandInFamily::TreeView},
    {"Tree", StandInFamily::TreeView},
    {"Memo", StandInFamily::Memo},
    {"SynEdit", StandInFamily::Memo},
    {"RichEdit", StandInFamily::Memo},
    {"Grid", StandInFamily::Grid},
    {"StatusBar", StandInFamily::StatusBar},
    {"ToolBar", StandInFamily::ToolBar},
    {"ToolButton", StandInFamily::ToolButton},
    {"CheckBox", StandInFamily::CheckBox},
    {"RadioButton", StandInFamily::RadioButton},
    {"RadioGroup", StandInFamily::RadioGroup},
    {"GroupBox", StandInFamily::GroupBox},
    {"Button", StandInFamily::Button},
    {"SpinEdit", StandInFamily::SpinEdit},
    {"Edit", StandInFamily::Edit},
    {"Label", StandInFamily::Label},
    {"Panel", StandInFamily::Panel},
    {"Splitter", StandInFamily::Splitter},
    {"ProgressBar", StandInFamily::ProgressBar},
    {"TrackBar", StandInFamily::TrackBar},
    {"ScrollBox", StandInFamily::ScrollBox},
    {"PaintBox", StandInFamily::PaintBox},
};

StandInFamily FamilyOfName(const TClassInfo& cls) {
  static std::unordered_map<const TClassInfo*, StandInFamily> known;
  if (auto it = known.find(&cls); it != known.end()) return it->second;
  StandInFamily family = StandInFamily::Other;
  const std::string_view name = cls.Name;
  // A catalogue class without a look of its own keeps the plain one.
  for (const FamilyName& word : CatalogueClass(name) ? std::span<const FamilyName>() : std::span(NameWords)) {
    if (ClassNameHoldsWord(name, word.Class)) {
      family = word.Family;
      break;
    }
  }
  known.emplace(&cls, family);
  return family;
}

}  // namespace

// The image at index of an image list, and the size it is drawn at: from the list's own Bitmap,
// or, for a list that shows the pictures of an image collection of the same form (a virtual
// image list), that collection's picture of the item's name, at the list's Width by Height.
bool ImageOfList(const TComponent& list, std::int64_t index, DecodedPicture& image, TPoint& size) {
  const PropertyValues values(list);
  std::string error;
  if (const TFormValue* bitmap = values.Find("Bitmap"); bitmap && bitmap->Type == vaBinary) {
    std::vector<DecodedPicture> images;
    if (!DecodeImageList(bitmap->Text, images, error) || index >= std::ssize(images)) return false;
    image = std::move(images[static_cast<std::size_t>(index)]);
    size = {image.Width, image.Height};
    return true;
  }
  const std::string collectionName = values.Text("ImageCollection");
  const std::vector<TFormCollectionItem>& items = values.Collection("Images");
  if (collectionName.empty() || collectionName.find('.') != std::string::npos || index >= std::ssize(items) ||
      !list.Owner())
    return false;
  const TComponent* collection = list.Owner()->FindComponent(collectionName);
  const TFormCollectionItem& item = items[static_cast<std::size_t>(index)];
  const TFormValue* name = ItemValue(item, "CollectionName");
  const TFormValue* at = ItemValue(item, "CollectionIndex");
  if (!collection || !CollectionPicture(*collection, name && IsStringType(name->Type) ? name->Text : std::string(),
                                        at && IsIntegerType(at->Type) ? at->Integer : -1, image))
    return false;
  size = {static_cast<int>(std::clamp<std::int64_t>(values.Integer("Width", 16), 1, 256)),
          static_cast<int>(std::clamp<std::int64_t>(values.Integer("Height", 16), 1, 256))};
  return true;
}

bool ImageFromList(const TComponent& component, const TComponent& holder, DecodedPicture& image, TPoint& size,
                   const OtherFormLookup* others) {
  const PropertyValues values(component);
  std::int64_t index = values.Integer("ImageIndex", -1);
  const TComponent* owner = component.Owner();
  if (!owner) return false;
  if (!values.InFile("ImageIndex"))
    if (const TComponent* linked = ReferencedComponent(component, values.Text("Action"), others))
      index = PropertyValues(*linked).Integer("ImageIndex", -1);
  if (index < 0) return false;
  const TComponent* list = LinkedComponent(holder, "Images", others);
  return list && ImageOfList(*list, index, image, size);
}

StandInFamily StandInFamilyOf(const TControl& control) {
  if (dynamic_cast<const TSpeedButton*>(&control))
    return control.Owner() ? StandInFamily::SpeedButton : StandInFamily::None;
  if (dynamic_cast<const TCustomForm*>(&control) || dynamic_cast<const TTabSet*>(&control)) return StandInFamily::None;
  StandInFamily family = FamilyOfClass(control.ClassType());
  if (family != StandInFamily::None) return family;
  // A stand-in of a class without a look of its own still shows where it is, in the look its name
  // gives it when it has one; a control whose class is implemented paints itself.
  if (!IsStandIn(control)) return StandInFamily::None;
  return FamilyOfName(control.ClassType());
}

int StandInAutoWidth(const TControl& control, DeviceContext& dc) {
  if (StandInFamilyOf(control) != StandInFamily::Label) return 0;
  const PropertyValues values(control);
  if (!values.Boolean("AutoSize", true) || values.Boolean("WordWrap", false)) return 0;
  const std::string caption = ShownCaptionOf(control);
  if (caption.empty()) return 0;
  TFont font;
  FontOf(control, font);
  return dc.TextExtent(caption, font.Spec()).X;
}

std::vector<PageTab> PageTabsOf(const TControl& control, DeviceContext& dc, const DrawingLayout& layout) {
  if (StandInFamilyOf(control) != StandInFamily::PageControl) return {};
  TCanvas canvas;
  TFont font;
  FontOf(control, font);
  canvas.SetFont(font);
  const TRect bounds = layout.BoundsOf(control);
  const TRect r = Rect(0, 0, bounds.Width(), bounds.Height());
  canvas.SetDevice(&dc, {}, r);
  return TabsOf(control, canvas, r, layout);
}

void PaintStandIn(TControl& control, TCanvas& canvas, const DrawingLayout& layout, std::vector<std::string>* warnings) {
  const StandInFamily family = StandInFamilyOf(control);
  if (family == StandInFamily::None) return;
  TFont font;
  FontOf(control, font);
  canvas.SetFont(font);
  const TRect bounds = layout.BoundsOf(control);
  TRect r = Rect(0, 0, bounds.Width(), bounds.Height());
  // Of a control far larger than any picture, the part within reach of what the clip shows is
  // drawn, its origin moved to that part's corner: the looks' sums of its sides stay well within
  // the 32-bit range.
  constexpr int Reach = 1 << 24;
  const TRect clip = canvas.ClipRect();
  const TRect near{std::max(r.Left, SubInt(clip.Left, Reach)), std::max(r.Top, SubInt(clip.Top, Reach)),
                   std::min(r.Right, AddInt(clip.Right, Reach)), std::min(r.Bottom, AddInt(clip.Bottom, Reach))};
  if (near != r) {
    canvas.SetOrigin({AddInt(canvas.Origin().X, near.Left), AddInt(canvas.Origin().Y, near.Top)});
    r = Rect(0, 0, std::max(near.Width(), 0), std::max(near.Height(), 0));
  }
  const PropertyValues values(control);
  // A control whose ShowCaption is off (a panel, a speed button) keeps its caption to itself.
  const std::string caption =
      values.Boolean("ShowCaption", true) ? ShownCaptionOf(control, layout.OtherForms()) : std::string();
  switch (family) {
    case StandInFamily::None: return;
    case StandInFamily::Button: PaintButton(control, canvas, r, caption); return;
    case StandInFamily::SpeedButton: PaintButton(control, canvas, r, caption, true); return;
    case StandInFamily::CheckBox:
    case StandInFamily::RadioButton:
      PaintCheckBox(control, canvas, r, caption, family == StandInFamily::RadioButton);
      return;
    case StandInFamily::Edit:
    case StandInFamily::SpinEdit: PaintEdit(control, canvas, r, family); return;
    case StandInFamily::EditButton: PaintEditButton(control, canvas, r); return;
    case StandInFamily::ComboBox:
    case StandInFamily::DatePicker: PaintComboBox(control, canvas, r, family); return;
    case StandInFamily::Memo: PaintMemo(control, canvas, r, ShownColor(control, clWindow)); return;
    case StandInFamily::ListBox:
    case StandInFamily::CheckListBox:
      PaintListBox(control, canvas, r, ShownColor(control, clWindow), family == StandInFamily::CheckListBox, warnings);
      return;
    case StandInFamily::TreeView:
      PaintTreeView(control, canvas, r, ShownColor(control, clWindow), layout.OtherForms(), warnings);
      return;
    case StandInFamily::ListView:
      PaintListView(control, canvas, r, ShownColor(control, clWindow), layout.OtherForms(), warnings);
      return;
    case StandInFamily::Label: PaintLabel(control, canvas, r, caption); return;
    case StandInFamily::LinkLabel: PaintLinkLabel(control, canvas, r, CaptionOf(control, layout.OtherForms())); return;
    case StandInFamily::Panel: PaintPanel(control, canvas, r, caption); return;
    case StandInFamily::GroupBox: PaintGroupFrame(control, canvas, r, caption); return;
    case StandInFamily::RadioGroup:
    case StandInFamily::CheckGroup:
      PaintItemGroup(control, canvas, r, caption, family == StandInFamily::RadioGroup, warnings);
      return;
    case StandInFamily::StatusBar: PaintStatusBar(control, canvas, r); return;
    case StandInFamily::Grid: PaintGrid(control, canvas, r, ShownColor(control, clWindow)); return;
    case StandInFamily::Navigator: PaintNavigator(canvas, r); return;
    case StandInFamily::PageControl: PaintPageControl(control, canvas, r, layout); return;
    case StandInFamily::ToolBar:
    case StandInFamily::TabSheet:  // a plain page: its caption is its tab's
      Face(canvas, r, ShownColor(control, clBtnFace));
      return;
    case StandInFamily::Splitter: Face(canvas, r, ShownColor(control, clBtnFace)); return;
    case StandInFamily::ToolButton: PaintToolButton(control, canvas, r, layout.OtherForms()); return;
    case StandInFamily::TrackBar: PaintTrackBar(control, canvas, r); return;
    case StandInFamily::ProgressBar: PaintProgressBar(control, canvas, r); return;
    case StandInFamily::UpDown: PaintUpDown(control, canvas, r); return;
    case StandInFamily::ScrollBar: ScrollBar(canvas, r, values.Text("Kind") == "sbVertical"); return;
    case StandInFamily::ScrollBox:
      Face(canvas, r, ShownColor(control, clBtnFace));
      if (values.Text("BorderStyle", "bsSingle") != "bsNone") canvas.DrawEdge(r, EDGE_SUNKEN, BF_RECT);
      return;
    case StandInFamily::Bevel: PaintBevel(control, canvas, r); return;
    case StandInFamily::Shape: PaintShape(control, canvas, r); return;
    case StandInFamily::PaintBox: DashedOutline(canvas, r); return;
    case StandInFamily::Image: PaintPicture(control, canvas, r, warnings); return;
    case StandInFamily::Other:
      if (dynamic_cast<TWinControl*>(&control)) {
        Face(canvas, r, ShownColor(control, clBtnFace));
        canvas.DrawEdge(r, BDR_SUNKENOUTER, BF_RECT);
      } else {
        canvas.Pen.Color = clBtnShadow;
        canvas.MoveTo(0, 0);
        canvas.LineTo(r.Right - 1, 0);
        canvas.LineTo(r.Right - 1, r.Bottom - 1);
        canvas.LineTo(0, r.Bottom - 1);
        canvas.LineTo(0, 0);
      }
      CenteredText(canvas, r, caption.empty() ? control.Name() : caption, clBtnText);
      return;
  }
}

std::string ShownCaption(const std::string& caption) {
  std::string shown;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      shown += caption[i];
      continue;
    }
    shown += caption[i];
  }
  return shown;
}
