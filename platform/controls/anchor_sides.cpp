#include "platform/controls/anchor_sides.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/classes/component_filer.h"
#include "platform/controls/page_area.h"

namespace {
std::int64_t FileInteger(const TControl& control, std::string_view name, std::int64_t otherwise) {
  const std::optional<TFormValue> v = StreamedValue(control, name);
  return v && IsIntegerType(v->Type) ? v->Integer : otherwise;
}

// A spacing as the layout uses it: no less than nothing, and not beyond any sensible form.
int Spacing(const TControl& control, std::string_view name) {
  return static_cast<int>(std::clamp<std::int64_t>(FileInteger(control, name, 0), 0, 10000));
}

constexpr std::array<const char*, 4> SideNames = {"AnchorSideLeft", "AnchorSideTop", "AnchorSideRight",
                                                  "AnchorSideBottom"};
constexpr std::array<TAnchorKind, 4> Kinds = {akLeft, akTop, akRight, akBottom};

// The side of the control a side is bound to: asrTop (also spelled asrLeft) its near side,
// asrBottom (asrRight) its far side, asrCenter its middle.
enum class Reference { Near, Far, Centre };

Reference ReferenceOf(const TControl& control, std::size_t side) {
  const std::optional<TFormValue> v = StreamedValue(control, std::string(SideNames[side]) + ".Side");
  if (!v) return Reference::Near;
  if (SameText(v->Text, "asrBottom") || SameText(v->Text, "asrRight")) return Reference::Far;
  if (SameText(v->Text, "asrCenter")) return Reference::Centre;
  return Reference::Near;
}
}  // namespace

TRect BorderSpacingOf(const TControl& control) {
  const int around = Spacing(control, "BorderSpacing.Around");
  return {around + Spacing(control, "BorderSpacing.Left"), around + Spacing(control, "BorderSpacing.Top"),
          around + Spacing(control, "BorderSpacing.Right"), around + Spacing(control, "BorderSpacing.Bottom")};
}

TRect EdgeSpacingOf(const TControl& container) {
  const int across = Spacing(container, "ChildSizing.LeftRightSpacing");
  const int down = Spacing(container, "ChildSizing.TopBottomSpacing");
  return {across, down, across, down};
}

TPoint ChildSpacingOf(const TControl& container) {
  return {Spacing(container, "ChildSizing.HorizontalSpacing"), Spacing(container, "ChildSizing.VerticalSpacing")};
}

bool UsesSideLayout(const TWinControl& container) {
  static constexpr std::string_view ContainerNames[] = {"ChildSizing.LeftRightSpacing", "ChildSizing.TopBottomSpacing",
                                                        "ChildSizing.HorizontalSpacing", "ChildSizing.VerticalSpacing"};
  static constexpr std::string_view ChildNames[] = {
      "AnchorSideLeft.Control",   "AnchorSideTop.Control", "AnchorSideRight.Control",
      "AnchorSideBottom.Control", "BorderSpacing.Around",  "BorderSpacing.Left",
      "BorderSpacing.Top",        "BorderSpacing.Right",   "BorderSpacing.Bottom"};
  if (HasAnyStreamedValue(container, ContainerNames)) return true;
  return std::any_of(container.ControlList().begin(), container.ControlList().end(),
                     [&](const TControl* c) { return HasAnyStreamedValue(*c, ChildNames); });
}

TRect ClientInsetsFromFile(const TWinControl& container) {
  if (!container.Parent() || IsTabSheet(container)) return {};
  // Asked on every align pass: most files give no client size, which costs no value made.
  if (!HasStreamedValue(container, "ClientWidth") || !HasStreamedValue(container, "ClientHeight")) return {};
  const std::optional<TFormValue> clientWidth = StreamedValue(container, "ClientWidth");
  const std::optional<TFormValue> clientHeight = StreamedValue(container, "ClientHeight");
  if (!clientWidth || !clientHeight || !IsIntegerType(clientWidth->Type) || !IsIntegerType(clientHeight->Type))
    return {};
  const std::int64_t width = FileInteger(container, "Width", container.Width());
  const std::int64_t height = FileInteger(container, "Height", container.Height());
  const std::int64_t side = (width - clientWidth->Integer) / 2;
  const std::int64_t top = height - clientHeight->Integer - side;
  if (side < 0 || side > 16 || top < 0 || top > 40) return {};
  const int s = static_cast<int>(side);
  return {s, static_cast<int>(top), s, s};
}

void TWinControl::AnchorChildSides(const TRect& client, const TRect& edges, TPoint between) {
  struct Bound {
    TControl* Target = nullptr;  // a sibling, or this container
    Reference To = Reference::Near;
  };
  struct Rule {
    TControl* Control;
    TRect Spacing;
    std::array<Bound, 4> Sides{};
    std::array<int, 2> State{};  // across and down: 1 while being placed, 2 once placed
  };
  std::vector<Rule> rules;
  std::unordered_map<const TControl*, std::size_t> ruleOf;
  for (TControl* c : ControlList()) {
    if (c->Align() != alNone || c->SizedByParent()) continue;
    Rule rule{c, {}};
    bool bound = false;
    for (std::size_t side = 0; side < 4; ++side) {
      if (!c->Anchors().Contains(Kinds[side])) continue;
      const std::optional<TFormValue> v = StreamedValue(*c, std::string(SideNames[side]) + ".Control");
      if (!v || v->Text.empty()) continue;
      TControl* target = nullptr;
      // The form (or frame) that owns the control is written as "Owner".
      if (SameText(v->Text, Name()) || (SameText(v->Text, "Owner") && c->Owner() == this)) {
        target = this;
      } else {
        for (TControl* sibling : ControlList())
          if (sibling != c && SameText(sibling->Name(), v->Text)) target = sibling;
      }
      if (!target) continue;  // not a sibling: the LCL binds a side to nothing else
      rule.Sides[side] = {target, ReferenceOf(*c, side)};
      bound = true;
    }
    if (!bound) continue;
    rule.Spacing = BorderSpacingOf(*c);
    ruleOf[c] = rules.size();
    rules.push_back(rule);
  }
  if (rules.empty()) return;

  // Where a bound side of a control of that extent stands: beside its target (away from it by
  // the larger of the two facing spacings), along the same side of it (by the control's own), or
  // centred on it; within the container, its edge spacing stands in for the target's.
  auto sideAt = [&](const Rule& rule, std::size_t side, int extent) {
    const Bound& b = rule.Sides[side];
    const bool across = side % 2 == 0, near = side < 2;
    const TRect& own = rule.Spacing;
    const int mine = across ? (near ? own.Left : own.Right) : (near ? own.Top : own.Bottom);
    int low = across ? client.Left : client.Top, high = across ? client.Right : client.Bottom;
    TRect theirs = edges;
    bool inside = b.Target == this;
    if (!inside) {
      const TRect r = b.Target->BoundsRect();
      low = across ? r.Left : r.Top;
      high = across ? r.Right : r.Bottom;
      theirs = BorderSpacingOf(*b.Target);
    }
    if (b.To == Reference::Centre) {
      const int middle = low + (high - low) / 2;
      return near ? middle - extent / 2 : middle + (extent - extent / 2);
    }
    const int at = b.To == Reference::Far ? high : low;
    // The side faces its target's other side (or the container's edge from within).
    const bool facing = inside ? (near == (b.To == Reference::Near)) : (near == (b.To == Reference::Far));
    int space = mine;
    if (facing) {
      const int other = across ? (b.To == Reference::Far ? theirs.Right : theirs.Left)
                               : (b.To == Reference::Far ? theirs.Bottom : theirs.Top);
      space = std::max({mine, other, inside ? 0 : (across ? between.X : between.Y)});
    }
    return near ? at + space : at - space;
  };

  // Across and down are placed apart: a control's left and right sides may follow a sibling whose
  // top and bottom follow the control.
  std::function<void(Rule&, std::size_t)> place = [&](Rule& rule, std::size_t axis) {
    if (rule.State[axis] != 0) return;  // placed, or bound in a circle: it stands where it is
    rule.State[axis] = 1;
    const std::size_t nearSide = axis, farSide = axis + 2;
    for (std::size_t side : {nearSide, farSide})
      if (TControl* target = rule.Sides[side].Target; target && target != this)
        if (auto it = ruleOf.find(target); it != ruleOf.end()) place(rules[it->second], axis);
    TControl& c = *rule.Control;
    int start = axis == 0 ? c.Left() : c.Top(), extent = axis == 0 ? c.Width() : c.Height();
    // A side bound to nothing keeps where the parent's anchors put it, when it is anchored.
    const bool nearBound = rule.Sides[nearSide].Target != nullptr, farBound = rule.Sides[farSide].Target != nullptr;
    if (nearBound || farBound) {
      const bool nearKept = nearBound || c.Anchors().Contains(Kinds[nearSide]);
      const bool farKept = farBound || c.Anchors().Contains(Kinds[farSide]);
      const int nearAt = nearBound ? sideAt(rule, nearSide, extent) : start;
      const int farAt = farBound ? sideAt(rule, farSide, extent) : start + extent;
      if (nearKept && farKept) {
        start = nearAt;
        extent = std::max(farAt - nearAt, 0);
      } else if (nearKept) {
        start = nearAt;
      } else {
        start = farAt - extent;
      }
      c.FAnchoring = true;
      struct Anchored {
        bool& Anchoring;
        ~Anchored() { Anchoring = false; }
      } anchored{c.FAnchoring};
      if (axis == 0) c.SetBounds(start, c.Top(), extent, c.Height());
      else c.SetBounds(c.Left(), start, c.Width(), extent);
    }
    rule.State[axis] = 2;
  };
  for (Rule& rule : rules)
    for (std::size_t axis : {0, 1}) place(rule, axis);
}
