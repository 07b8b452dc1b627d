#include "render/item_view_looks.h"

#include <algorithm>

#include "platform/classes/identifiers.h"
#include "render/image_links.h"
#include "render/list_looks.h"
#include "render/look_kit.h"
#include "render/property_values.h"
#include "render/stored_items.h"

using namespace look;

namespace {

// The binary value of the first of these properties that the file gives, with its name.
const TFormValue* StoredData(const PropertyValues& values, std::initializer_list<const char*> names,
                             std::string& found) {
  for (const char* name : names)
    if (const TFormValue* v = values.Find(name); v && v->Type == vaBinary) {
      found = name;
      return v;
    }
  return nullptr;
}

// The last part of a dotted property name ("Items.NodeData": "NodeData").
std::string_view LastPart(std::string_view name) { return name.substr(name.rfind('.') + 1); }

// Keeps drawing within a rectangle of the canvas while it lives.
class ClipTo {
 public:
  ClipTo(TCanvas& canvas, const TRect& r) : FDevice(canvas.Handle()) {
    if (FDevice) FDevice->PushClip(canvas.ToDevice(r));
  }
  ~ClipTo() {
    if (FDevice) FDevice->PopClip();
  }
  ClipTo(const ClipTo&) = delete;
  ClipTo& operator=(const ClipTo&) = delete;

 private:
  HDC FDevice;
};

void DrawImage(TCanvas& canvas, int left, int top, TPoint size, const DecodedPicture* image) {
  if (image) DrawPictureData(canvas, Bounds(left, top, size.X, size.Y), *image);
}

// The tree's own field: sunken unless it has no border.
void TreeField(const PropertyValues& values, TCanvas& canvas, const TRect& r, TColor color) {
  if (values.Text("BorderStyle", "bsSingle") == "bsNone") Face(canvas, r, color);
  else Field(canvas, r, color);
}

struct TreeRow {
  const StoredTreeNode* Node;
  int Level;
  bool Last;                        // the last of its siblings
  std::vector<bool> AncestorsLast;  // of each level above it, whether that ancestor was the last
};

void VisibleRows(const std::vector<StoredTreeNode>& nodes, int level, std::vector<bool>& ancestorsLast,
                 std::vector<TreeRow>& rows, std::size_t most) {
  for (std::size_t i = 0; i < nodes.size() && rows.size() < most; ++i) {
    const bool last = i + 1 == nodes.size();
    rows.push_back({&nodes[i], level, last, ancestorsLast});
    if (nodes[i].Expanded && !nodes[i].Children.empty()) {
      ancestorsLast.push_back(last);
      VisibleRows(nodes[i].Children, level + 1, ancestorsLast, rows, most);
      ancestorsLast.pop_back();
    }
  }
}

// A dotted line, every other pixel, as the tree draws its lines.
void DottedLine(TCanvas& canvas, int x1, int y1, int x2, int y2) {
  canvas.Brush.Color = clGray;
  if (x1 == x2)
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); y += 2) canvas.FillRect(Rect(x1, y, x1 + 1, y + 1));
  else
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); x += 2) canvas.FillRect(Rect(x, y1, x + 1, y1 + 1));
}

// An expand button: a 9 by 9 box with a minus, and a plus when collapsed.
void ExpandButton(TCanvas& canvas, int cx, int cy, bool expanded) {
  const TRect box = Rect(cx - 4, cy - 4, cx + 5, cy + 5);
  canvas.Pen.Color = clGray;
  canvas.Brush.Color = clWindow;
  canvas.Rectangle(box);
  canvas.Brush.Color = clWindowText;
  canvas.FillRect(Rect(cx - 2, cy, cx + 3, cy + 1));
  if (!expanded) canvas.FillRect(Rect(cx, cy - 2, cx + 1, cy + 3));
}

// Which of the expand buttons, lines and root lines the tree shows: this dialect's Options when
// its file gives them, else the properties of the other.
struct TreeMarks {
  bool Buttons, Lines, Root;
};

TreeMarks TreeMarksOf(const PropertyValues& values) {
  if (const TFormValue* options = values.FromFile("Options"); options && options->Type == vaSet) {
    auto has = [&](const char* option) {
      return std::any_of(options->SetElements.begin(), options->SetElements.end(),
                         [&](const std::string& e) { return SameText(e, option); });
    };
    return {has("tvoShowButtons"), has("tvoShowLines"), has("tvoShowRoot")};
  }
  return {values.Boolean("ShowButtons", true), values.Boolean("ShowLines", true), values.Boolean("ShowRoot", true)};
}

}  // namespace

void PaintTreeView(TControl& control, TCanvas& canvas, const TRect& r, TColor color, const OtherFormLookup* others,
                   std::vector<std::string>* warnings) {
  const PropertyValues values(control);
  std::string property;
  const TFormValue* data = StoredData(values, {"Items.NodeData", "Items.Data"}, property);
  std::vector<StoredTreeNode> nodes;
  std::string error;
  if (data && !DecodeTreeNodes(data->Text, LastPart(property), TCodePage::Windows1252, nodes, error)) {
    CrossedBox(canvas, r);
    if (warnings) warnings->push_back(control.Name() + "." + property + ": " + error);
    return;
  }
  TreeField(values, canvas, r, color);
  if (nodes.empty()) return;
  ListImages images(LinkedComponent(control, "Images", others));
  const TreeMarks marks = TreeMarksOf(values);
  const int indent = static_cast<int>(std::clamp<std::int64_t>(values.Integer("Indent", 19), 0, 200));
  int height = std::max(canvas.TextHeight("Wg") + 3, images.Size().Y + 1);
  if (const std::int64_t stored = values.FileInteger("DefaultItemHeight", 0); stored > 0)
    height = static_cast<int>(std::min<std::int64_t>(stored, 500));
  TRect inner{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
  std::vector<TreeRow> rows;
  std::vector<bool> ancestorsLast;
  VisibleRows(nodes, 0, ancestorsLast, rows, static_cast<std::size_t>(std::max(inner.Height(), 0) / height + 2));
  if (static_cast<std::int64_t>(rows.size()) * height > inner.Height())
    inner = PaintScrollBars(canvas, inner, Bars{true, false});
  const ClipTo clip(canvas, inner);
  const int root = marks.Root ? 1 : 0;
  const TColor text = TextColor(control, canvas.Font().Color());
  int y = inner.Top;
  for (const TreeRow& row : rows) {
    if (y >= inner.Bottom) break;
    const int mid = y + height / 2;
    const int left = inner.Left + (row.Level + root) * indent;
    // The column of a node's button and lines is the indent left of it; a top-level node of a
    // tree without root lines has none.
    if (row.Level + root > 0) {
      const int cx = left - indent / 2;
      if (marks.Lines) {
        const bool first = row.Level == 0 && row.Node == &nodes.front();
        DottedLine(canvas, cx, first ? mid : y, cx, row.Last ? mid : y + height - 1);
        DottedLine(canvas, cx, mid, left - 2, mid);
        for (std::size_t level = marks.Root ? 0 : 1; level < row.AncestorsLast.size(); ++level)
          if (!row.AncestorsLast[level]) {
            const int ax = inner.Left + (static_cast<int>(level) + root) * indent - indent / 2;
            DottedLine(canvas, ax, y, ax, y + height - 1);
          }
      }
      if (marks.Buttons && !row.Node->Children.empty()) ExpandButton(canvas, cx, mid, row.Node->Expanded);
    }
    int x = left + 2;
    if (images.Present()) {
      DrawImage(canvas, left, y + (height - images.Size().Y) / 2, images.Size(), images.At(row.Node->ImageIndex));
      x = left + images.Size().X + 3;
    }
    look::Text(canvas, inner, x, y + (height - canvas.TextHeight(row.Node->Text)) / 2, row.Node->Text, text);
    y += height;
  }
}

namespace {

struct ListColumn {
  std::string Caption;
  int Width;
  Align Alignment;
};

// The report style's columns: their widths as stored (50 when none is), those that size
// themselves sharing what the others leave of the view.
std::vector<ListColumn> ColumnsOf(const PropertyValues& values, int room) {
  std::vector<ListColumn> columns;
  std::vector<std::size_t> autoSized;
  int fixed = 0;
  for (const TFormCollectionItem& item : values.Collection("Columns")) {
    ListColumn column{{}, 50, Align::Left};
    if (const TFormValue* v = ItemValue(item, "Caption"); v && IsStringType(v->Type)) column.Caption = v->Text;
    if (const TFormValue* v = ItemValue(item, "Width"); v && IsIntegerType(v->Type))
      column.Width = static_cast<int>(std::clamp<std::int64_t>(v->Integer, 0, 4000));
    if (const TFormValue* v = ItemValue(item, "Alignment"); v && v->Type == vaIdent)
      column.Alignment = AlignmentOf(v->Text);
    if (const TFormValue* v = ItemValue(item, "AutoSize"); v && v->Type == vaTrue) autoSized.push_back(columns.size());
    else fixed += column.Width;
    columns.push_back(column);
  }
  if (!autoSized.empty()) {
    const int share = std::max((room - fixed) / static_cast<int>(autoSized.size()), 50);
    for (std::size_t i : autoSized) columns[i].Width = share;
  }
  return columns;
}

void Header(TCanvas& canvas, const TRect& cell, const std::string& caption) {
  Face(canvas, cell, clBtnFace);
  canvas.DrawEdge(cell, EDGE_RAISED, BF_RECT);
  if (!caption.empty())
    look::Text(canvas, Rect(cell.Left + 2, cell.Top, cell.Right - 2, cell.Bottom), cell.Left + 4,
               cell.Top + (cell.Height() - canvas.TextHeight(caption)) / 2, caption, clBtnText);
}

// What one item shows in front of its caption: its check box, then its image.
int ItemMarks(TCanvas& canvas, const StoredListItem& item, bool checks, ListImages& images, int x, int top,
              int height) {
  if (checks) {
    // A check box's state image is 1 when unchecked and 2 when checked: the item's index one less.
    CheckMark(canvas, x, top + (height - 13) / 2, item.StateIndex == 1, false, true);
    x += 16;
  }
  if (images.Present()) {
    DrawImage(canvas, x, top + (height - images.Size().Y) / 2, images.Size(), images.At(item.ImageIndex));
    x += images.Size().X + 2;
  }
  return x;
}

void ReportRows(const TControl& control, TCanvas& canvas, const PropertyValues& values, const TRect& inner,
                const std::vector<StoredListItem>& items, const OtherFormLookup* others, TColor text) {
  std::vector<ListColumn> columns = ColumnsOf(values, inner.Width());
  const bool headers = values.Boolean("ShowColumnHeaders", true);
  ListImages images(LinkedComponent(control, "SmallImages", others));
  const bool checks = values.Boolean("Checkboxes", false), grid = values.Boolean("GridLines", false);
  const int headerHeight = canvas.TextHeight("Wg") + 6;
  const int height = std::max(canvas.TextHeight("Wg") + 4, images.Size().Y + 1);
  int top = inner.Top;
  if (headers) {
    int x = inner.Left;
    for (const ListColumn& column : columns) {
      if (x >= inner.Right) break;
      Header(canvas, Rect(x, top, x + column.Width, top + headerHeight), column.Caption);
      x += column.Width;
    }
    if (x < inner.Right) Header(canvas, Rect(x, top, inner.Right, top + headerHeight), {});
    top += headerHeight;
  }
  int y = top;
  for (std::size_t i = 0; i < items.size() && y < inner.Bottom; ++i, y += height) {
    int x = inner.Left;
    for (std::size_t c = 0; c < std::max<std::size_t>(columns.size(), 1) && x < inner.Right; ++c) {
      const int width = columns.empty() ? inner.Width() : columns[c].Width;
      const TRect cell{x, y, x + width, y + height};
      int textLeft = x + 2;
      if (c == 0) textLeft = ItemMarks(canvas, items[i], checks, images, x + 2, y, height) + 2;
      const std::string& shown = c == 0                             ? items[i].Caption
                                 : c - 1 < items[i].SubItems.size() ? items[i].SubItems[c - 1]
                                                                    : std::string();
      const Align align = columns.empty() ? Align::Left : columns[c].Alignment;
      PlacedText(canvas, Rect(textLeft, y, cell.Right - 2, cell.Bottom), shown, align, VAlign::Center, false, text);
      x += width;
    }
  }
  if (!grid) return;
  // Grid lines between the columns and under each row, where the rows are and beyond.
  canvas.Pen.Color = clSilver;
  for (int line = top + height - 1; line < inner.Bottom; line += height) {
    canvas.MoveTo(inner.Left, line);
    canvas.LineTo(inner.Right, line);
  }
  int x = inner.Left;
  for (const ListColumn& column : columns) {
    x += column.Width;
    if (x >= inner.Right) break;
    canvas.MoveTo(x - 1, top);
    canvas.LineTo(x - 1, inner.Bottom);
  }
}

// The list and small-icon styles: captions with their small images, down in columns (list) or
// across in rows (small icons); the icon style: large images with their captions under them.
void IconRows(const TControl& control, TCanvas& canvas, const PropertyValues& values, const TRect& inner,
              const std::vector<StoredListItem>& items, const std::string& style, const OtherFormLookup* others,
              TColor text) {
  const bool large = style == "vsIcon";
  ListImages images(LinkedComponent(control, large ? "LargeImages" : "SmallImages", others));
  const bool checks = values.Boolean("Checkboxes", false);
  if (large) {
    const TPoint image = images.Present() ? images.Size() : TPoint{32, 32};
    const int cellWidth = std::max(75, image.X + 8), cellHeight = image.Y + 6 + canvas.TextHeight("Wg") + 8;
    const int perRow = std::max(inner.Width() / cellWidth, 1);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const int left = inner.Left + static_cast<int>(i) % perRow * cellWidth;
      const int top = inner.Top + 2 + static_cast<int>(i) / perRow * cellHeight;
      if (top >= inner.Bottom) break;
      DrawImage(canvas, left + (cellWidth - image.X) / 2, top, image, images.At(items[i].ImageIndex));
      PlacedText(canvas, Rect(left + 2, top + image.Y + 4, left + cellWidth - 2, top + cellHeight), items[i].Caption,
                 Align::Center, VAlign::Top, false, text);
    }
    return;
  }
  const int height = std::max(canvas.TextHeight("Wg") + 4, images.Size().Y + 1);
  int width = 0;
  for (const StoredListItem& item : items) width = std::max(width, canvas.TextWidth(item.Caption));
  width += 8 + (images.Present() ? images.Size().X + 2 : 0) + (checks ? 16 : 0);
  const int perColumn = std::max(inner.Height() / height, 1), perRow = std::max(inner.Width() / width, 1);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int n = static_cast<int>(i);
    const int column = style == "vsList" ? n / perColumn : n % perRow;
    const int row = style == "vsList" ? n % perColumn : n / perRow;
    const int left = inner.Left + column * width, top = inner.Top + row * height;
    if (left >= inner.Right || top >= inner.Bottom) continue;
    const int x = ItemMarks(canvas, items[i], checks, images, left + 2, top, height);
    look::Text(canvas, Rect(x, top, left + width, top + height), x + 2,
               top + (height - canvas.TextHeight(items[i].Caption)) / 2, items[i].Caption, text);
  }
}

}  // namespace

void PaintListView(TControl& control, TCanvas& canvas, const TRect& r, TColor color, const OtherFormLookup* others,
                   std::vector<std::string>* warnings) {
  const PropertyValues values(control);
  std::string property;
  const TFormValue* data = StoredData(values, {"Items.ItemData", "Items.LazData", "Items.Data"}, property);
  std::vector<StoredListItem> items;
  std::string error;
  if (data && !DecodeListItems(data->Text, LastPart(property), TCodePage::Windows1252, items, error)) {
    CrossedBox(canvas, r);
    if (warnings) warnings->push_back(control.Name() + "." + property + ": " + error);
    return;
  }
  TreeField(values, canvas, r, color);
  const TRect inner{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
  const ClipTo clip(canvas, inner);
  const std::string style = values.Text("ViewStyle", "vsIcon");
  const TColor text = TextColor(control, canvas.Font().Color());
  if (style == "vsReport") ReportRows(control, canvas, values, inner, items, others, text);
  else IconRows(control, canvas, values, inner, items, style, others, text);
}
