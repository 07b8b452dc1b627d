#include "render/look_kit.h"

#include <algorithm>
#include <cstdint>

#include "render/cairo_device.h"

namespace look {

namespace {

// The narrowest a line is drawn to fit its box. The file's sizes were measured in the face of the
// machine it was made on, mostly a narrower one than the picture's, so a text that filled its
// control there is drawn condensed here rather than cut.
constexpr double NarrowestText = 0.7;
// For the same reason a wrapped line that needs up to a sixth more room than its box holds is
// condensed rather than broken, so that the lines break where they broke in the file's face.
constexpr double WrapSlack = 0.85;

// A line wider than its box, condensed from the box's left edge.
void CondensedLine(TCanvas& canvas, const TRect& box, int y, const std::string& text, TColor color, int width) {
  auto* cairo = dynamic_cast<CairoDeviceContext*>(canvas.Handle());
  if (!cairo) {
    Text(canvas, box, box.Left, y, text, color);
    return;
  }
  const double scale = std::max(NarrowestText, static_cast<double>(box.Width()) / width);
  canvas.Font().SetColor(color);
  const TPoint origin = canvas.Origin();
  cairo->CondensedText(box.Left + origin.X, y + origin.Y, text, canvas.Font().Spec(), ColorToRGB(color),
                       canvas.ToDevice(box), scale);
}

}  // namespace

void Face(TCanvas& canvas, const TRect& r, TColor color) {
  canvas.Brush.Color = color;
  canvas.FillRect(r);
}

void Field(TCanvas& canvas, const TRect& r, TColor color) {
  Face(canvas, r, color);
  canvas.DrawEdge(r, EDGE_SUNKEN, BF_RECT);
}

void SmallButton(TCanvas& canvas, const TRect& r) {
  Face(canvas, r, clBtnFace);
  canvas.DrawEdge(r, EDGE_RAISED, BF_RECT);
}

void ArrowMark(TCanvas& canvas, const TRect& r, Arrow direction, TColor color) {
  // The middle, kept far enough from the ends of the range for the arrow's few pixels around it.
  constexpr std::int64_t room = 8;
  auto middle = [](int a, int b) {
    return static_cast<int>(std::clamp((std::int64_t{a} + b) / 2, std::int64_t{INT32_MIN} + room, INT32_MAX - room));
  };
  const int cx = middle(r.Left, r.Right), cy = middle(r.Top, r.Bottom);
  canvas.Pen.Color = color;
  for (int i = 0; i < 4; ++i) {
    switch (direction) {
      case Arrow::Down:
        canvas.MoveTo(cx - 3 + i, cy - 1 + i);
        canvas.LineTo(cx + 4 - i, cy - 1 + i);
        break;
      case Arrow::Up:
        canvas.MoveTo(cx - 3 + i, cy + 2 - i);
        canvas.LineTo(cx + 4 - i, cy + 2 - i);
        break;
      case Arrow::Right:
        canvas.MoveTo(cx - 1 + i, cy - 3 + i);
        canvas.LineTo(cx - 1 + i, cy + 4 - i);
        break;
      case Arrow::Left:
        canvas.MoveTo(cx + 2 - i, cy - 3 + i);
        canvas.LineTo(cx + 2 - i, cy + 4 - i);
        break;
    }
  }
}

namespace {

// A radio button's round well: its rows, each as wide as a circle of 12 pixels is there, the
// upper left of the rim in shadow and the lower right in highlight.
void RadioWell(TCanvas& canvas, int left, int top, bool enabled) {
  static constexpr int halves[12] = {2, 4, 5, 5, 6, 6, 6, 6, 5, 5, 4, 2};
  for (int y = 0; y < 12; ++y) {
    const int half = halves[y];
    canvas.Brush.Color = y < 6 ? clBtnShadow : clBtnHighlight;
    canvas.FillRect(Rect(left + 6 - half, top + y, left + 6 + half, top + y + 1));
    if (y > 0 && y < 11) {
      canvas.Brush.Color = enabled ? clWindow : clBtnFace;
      const int inner = half - 1;
      canvas.FillRect(Rect(left + 6 - inner, top + y, left + 6 + inner, top + y + 1));
    }
  }
}

}  // namespace

void CheckMark(TCanvas& canvas, int left, int top, bool checked, bool radio, bool enabled) {
  constexpr int box = 13;
  if (radio) {
    RadioWell(canvas, left, top, enabled);
    if (!checked) return;
    canvas.Brush.Color = enabled ? clWindowText : clGrayText;
    canvas.FillRect(Bounds(left + 5, top + 4, 2, 4));
    canvas.FillRect(Bounds(left + 4, top + 5, 4, 2));
    return;
  }
  Field(canvas, Bounds(left, top, box, box), enabled ? clWindow : clBtnFace);
  if (!checked) return;
  canvas.Brush.Color = enabled ? clWindowText : clGrayText;
  // A tick: down to the right from the left, then up.
  canvas.Pen.Color = canvas.Brush.Color;
  for (int i = 0; i < 3; ++i) {
    canvas.MoveTo(left + 3, top + 5 + i);
    canvas.LineTo(left + 5, top + 7 + i);
    canvas.LineTo(left + 10, top + 2 + i);
  }
}

void ScrollBar(TCanvas& canvas, const TRect& r, bool vertical) {
  Face(canvas, r, clScrollBar);
  const int s = vertical ? std::min(ScrollBarSize, r.Height() / 2) : std::min(ScrollBarSize, r.Width() / 2);
  if (s <= 0) return;
  const TRect first = vertical ? Rect(r.Left, r.Top, r.Right, r.Top + s) : Rect(r.Left, r.Top, r.Left + s, r.Bottom);
  const TRect last =
      vertical ? Rect(r.Left, r.Bottom - s, r.Right, r.Bottom) : Rect(r.Right - s, r.Top, r.Right, r.Bottom);
  SmallButton(canvas, first);
  SmallButton(canvas, last);
  ArrowMark(canvas, first, vertical ? Arrow::Up : Arrow::Left);
  ArrowMark(canvas, last, vertical ? Arrow::Down : Arrow::Right);
  const int room = (vertical ? r.Height() : r.Width()) - 2 * s;
  if (room >= s) {
    const TRect thumb = vertical ? Rect(r.Left, first.Bottom, r.Right, first.Bottom + s)
                                 : Rect(first.Right, r.Top, first.Right + s, r.Bottom);
    SmallButton(canvas, thumb);
  }
}

Bars ScrollBarsOf(const std::string& value) {
  Bars bars;
  bars.Vertical = value == "ssVertical" || value == "ssBoth" || value == "ssAutoVertical" || value == "ssAutoBoth";
  bars.Horizontal =
      value == "ssHorizontal" || value == "ssBoth" || value == "ssAutoHorizontal" || value == "ssAutoBoth";
  return bars;
}

TRect PaintScrollBars(TCanvas& canvas, const TRect& r, Bars bars) {
  TRect content = r;
  if (bars.Vertical) content.Right = std::max(content.Left, content.Right - ScrollBarSize);
  if (bars.Horizontal) content.Bottom = std::max(content.Top, content.Bottom - ScrollBarSize);
  if (bars.Vertical) ScrollBar(canvas, Rect(content.Right, r.Top, r.Right, content.Bottom), true);
  if (bars.Horizontal) ScrollBar(canvas, Rect(r.Left, content.Bottom, content.Right, r.Bottom), false);
  if (bars.Vertical && bars.Horizontal) Face(canvas, Rect(content.Right, content.Bottom, r.Right, r.Bottom), clBtnFace);
  return content;
}

// What shows of a control that paints itself at run time: a dashed outline.
// Only the dashes within the canvas's clip are drawn, so that a control of any size costs what
// shows of it.
void DashedOutline(TCanvas& canvas, const TRect& r) {
  canvas.Brush.Color = clBtnShadow;
  const TRect clip = canvas.ClipRect();
  // The first dash at or before from, counted in steps of 4 from start.
  auto first = [](std::int64_t start, std::int64_t from) {
    return from <= start ? start : start + (from - start) / 4 * 4;
  };
  const std::int64_t right = std::min(r.Right, clip.Right), bottom = std::min(r.Bottom, clip.Bottom);
  for (std::int64_t x = first(r.Left, clip.Left); x < right; x += 4) {
    const int left = static_cast<int>(x), end = static_cast<int>(std::min<std::int64_t>(x + 2, r.Right));
    canvas.FillRect(Rect(left, r.Top, end, AddInt(r.Top, 1)));
    canvas.FillRect(Rect(left, SubInt(r.Bottom, 1), end, r.Bottom));
  }
  for (std::int64_t y = first(r.Top, clip.Top); y < bottom; y += 4) {
    const int top = static_cast<int>(y), end = static_cast<int>(std::min<std::int64_t>(y + 2, r.Bottom));
    canvas.FillRect(Rect(r.Left, top, AddInt(r.Left, 1), end));
    canvas.FillRect(Rect(SubInt(r.Right, 1), top, r.Right, end));
  }
}

void Text(TCanvas& canvas, const TRect& box, int x, int y, const std::string& text, TColor color) {
  if (text.empty()) return;
  canvas.Font().SetColor(color);
  canvas.TextRect(box, x, y, text);
}

void CenteredText(TCanvas& canvas, const TRect& box, const std::string& text, TColor color) {
  if (text.empty()) return;
  const int width = canvas.TextWidth(text);
  const int y = box.Top + (box.Height() - canvas.TextHeight(text)) / 2;
  if (width > box.Width() && box.Width() > 0) CondensedLine(canvas, box, y, text, color, width);
  else Text(canvas, box, box.Left + (box.Width() - width) / 2, y, text, color);
}

Align AlignmentOf(const std::string& value, Align fallback) {
  if (value == "taCenter") return Align::Center;
  if (value == "taRightJustify") return Align::Right;
  if (value == "taLeftJustify") return Align::Left;
  return fallback;
}

std::vector<std::string> Lines(TCanvas& canvas, const std::string& text, int width, bool wrap) {
  std::vector<std::string> lines;
  if (wrap) width = static_cast<int>(width / WrapSlack);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!wrap || canvas.TextWidth(paragraph) <= width) {
      lines.push_back(paragraph);
    } else {
      std::string line;
      std::size_t at = 0;
      while (at < paragraph.size()) {
        std::size_t space = paragraph.find(' ', at);
        std::string word = paragraph.substr(at, space == std::string::npos ? std::string::npos : space - at);
        std::string tried = line.empty() ? word : line + " " + word;
        if (!line.empty() && canvas.TextWidth(tried) > width) {
          lines.push_back(line);
          line = word;
        } else {
          line = tried;
        }
        if (space == std::string::npos) break;
        at = space + 1;
      }
      lines.push_back(line);
    }
    if (end == std::string::npos) break;
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

void PlacedText(TCanvas& canvas, const TRect& box, const std::string& text, Align align, VAlign valign, bool wrap,
                TColor color) {
  if (text.empty()) return;
  const std::vector<std::string> lines = Lines(canvas, text, box.Width(), wrap);
  const int lineHeight = std::max(canvas.TextHeight("Wg"), 1);
  const int height = lineHeight * static_cast<int>(lines.size());
  int y = box.Top;
  if (valign == VAlign::Center) y += (box.Height() - height) / 2;
  if (valign == VAlign::Bottom) y += box.Height() - height;
  for (const std::string& line : lines) {
    if (y >= box.Bottom) break;
    const int w = canvas.TextWidth(line);
    if (w > box.Width() && box.Width() > 0) {
      CondensedLine(canvas, box, y, line, color, w);
    } else {
      int x = box.Left;
      if (align != Align::Left) x = align == Align::Center ? box.Left + (box.Width() - w) / 2 : box.Right - w;
      Text(canvas, box, x, y, line, color);
    }
    y += lineHeight;
  }
}

namespace {

void ApplyFileFont(const PropertyValues& values, TFont& font) {
  if (const std::string name = values.Text("Font.Name"); !name.empty() && name != "default") font.SetName(name);
  if (values.Has("Font.Height")) {
    font.SetHeight(static_cast<int>(std::clamp<std::int64_t>(values.Integer("Font.Height", -11), -200, 200)));
  } else if (values.Has("Font.Size")) {
    font.SetSize(static_cast<int>(std::clamp<std::int64_t>(values.Integer("Font.Size", 8), 1, 150)));
  }
  if (values.Has("Font.Color")) {
    TColor color = values.Color("Font.Color", clWindowText);
    font.SetColor(color == clDefault ? clWindowText : color);
  }
  if (values.Has("Font.Style")) {
    TFontStyles style;
    for (const std::string& s : values.Set("Font.Style")) {
      if (s == "fsBold") style.Include(fsBold);
      if (s == "fsItalic") style.Include(fsItalic);
      if (s == "fsUnderline") style.Include(fsUnderline);
      if (s == "fsStrikeOut") style.Include(fsStrikeOut);
    }
    font.SetStyle(style);
  }
}

}  // namespace

void FontOf(const TControl& control, TFont& font) {
  if (control.Parent()) FontOf(*control.Parent(), font);
  ApplyFileFont(PropertyValues(control), font);
}

bool IsEnabled(const TControl& control) { return PropertyValues(control).Boolean("Enabled", true); }

TColor TextColor(const TControl& control, TColor enabled) { return IsEnabled(control) ? enabled : clGrayText; }

}  // namespace look
