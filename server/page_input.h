#pragma once
// The page's input, as it comes over the wire: a JSON array of mouse events at pixels of the
// form's picture. Parsing checks every event before any is taken, so that a malformed request
// changes nothing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/win_types.h"

struct PageInput {
  enum class Kind { Move, Down, Up, DoubleClick, Leave } What = Kind::Move;
  enum class Button { Left, Right, Middle } Which = Button::Left;
  int X = 0, Y = 0;  // a pixel of the picture (the form's frame included)
  WPARAM Keys = 0;   // MK_ flags: the buttons held after the event, Shift and Ctrl

  // The window message of a mouse event (0 for Leave).
  UINT Message() const;
};

// {"events": [{"type": "move"|"down"|"up"|"dblclick"|"leave", "x": int, "y": int,
//   "button": "left"|"right"|"middle", "buttons": int (bit 1 left, 2 right, 4 middle),
//   "shift": bool, "ctrl": bool}, ...]}. Nothing, with the reason, when anything is amiss.
std::optional<std::vector<PageInput>> ParsePageInput(std::string_view body, std::string& error);
