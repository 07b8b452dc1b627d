#include "server/page_input.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace {
// Pictures are far smaller; what lies beyond cannot be a pixel of one.
constexpr int CoordinateLimit = 30000;
// One request carries what a person does in a moment, or a client's burst.
constexpr std::size_t EventLimit = 20000;

bool ReadInt(const nlohmann::json& event, const char* key, int& value, std::string& error) {
  auto it = event.find(key);
  if (it == event.end() || !it->is_number_integer()) {
    error = std::string("\"") + key + "\" must be an integer";
    return false;
  }
  auto v = it->get<std::int64_t>();
  if (v < -CoordinateLimit || v > CoordinateLimit) {
    error = std::string("\"") + key + "\" is out of range";
    return false;
  }
  value = static_cast<int>(v);
  return true;
}

bool ReadFlag(const nlohmann::json& event, const char* key, bool& value, std::string& error) {
  auto it = event.find(key);
  if (it == event.end()) return true;
  if (!it->is_boolean()) {
    error = std::string("\"") + key + "\" must be true or false";
    return false;
  }
  value = it->get<bool>();
  return true;
}
}  // namespace

UINT PageInput::Message() const {
  static constexpr UINT down[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static constexpr UINT up[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static constexpr UINT twice[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
  auto button = static_cast<std::size_t>(Which);
  switch (What) {
    case Kind::Move: return WM_MOUSEMOVE;
    case Kind::Down: return down[button];
    case Kind::Up: return up[button];
    case Kind::DoubleClick: return twice[button];
    case Kind::Leave: return 0;
  }
  return 0;
}

std::optional<std::vector<PageInput>> ParsePageInput(std::string_view body, std::string& error) {
  nlohmann::json request = nlohmann::json::parse(body, nullptr, false, true);
  if (request.is_discarded() || !request.is_object()) {
    error = "the body must be a JSON object";
    return std::nullopt;
  }
  auto events = request.find("events");
  if (events == request.end() || !events->is_array()) {
    error = "\"events\" must be a list";
    return std::nullopt;
  }
  if (events->size() > EventLimit) {
    error = "too many events in one request";
    return std::nullopt;
  }
  std::vector<PageInput> inputs;
  inputs.reserve(events->size());
  for (const nlohmann::json& event : *events) {
    PageInput input;
    auto type = event.is_object() ? event.find("type") : event.end();
    if (type == event.end() || !type->is_string()) {
      error = "every event needs a \"type\"";
      return std::nullopt;
    }
    static const std::pair<const char*, PageInput::Kind> kinds[] = {{"move", PageInput::Kind::Move},
                                                                    {"down", PageInput::Kind::Down},
                                                                    {"up", PageInput::Kind::Up},
                                                                    {"dblclick", PageInput::Kind::DoubleClick},
                                                                    {"leave", PageInput::Kind::Leave}};
    bool known = false;
    for (auto [name, kind] : kinds)
      if (*type == name) input.What = kind, known = true;
    if (!known) {
      error = "unknown event type " + type->dump();
      return std::nullopt;
    }
    if (input.What != PageInput::Kind::Leave) {
      if (!ReadInt(event, "x", input.X, error) || !ReadInt(event, "y", input.Y, error)) return std::nullopt;
      int buttons = 0;
      if (event.contains("buttons") && !ReadInt(event, "buttons", buttons, error)) return std::nullopt;
      if (buttons < 0 || buttons > 7) {
        error = "\"buttons\" must be a combination of 1, 2 and 4";
        return std::nullopt;
      }
      input.Keys = (buttons & 1 ? MK_LBUTTON : 0) | (buttons & 2 ? MK_RBUTTON : 0) | (buttons & 4 ? MK_MBUTTON : 0);
      bool shift = false, ctrl = false;
      if (!ReadFlag(event, "shift", shift, error) || !ReadFlag(event, "ctrl", ctrl, error)) return std::nullopt;
      input.Keys |= (shift ? MK_SHIFT : 0) | (ctrl ? MK_CONTROL : 0);
    }
    if (input.What == PageInput::Kind::Down || input.What == PageInput::Kind::Up ||
        input.What == PageInput::Kind::DoubleClick) {
      auto button = event.find("button");
      if (button == event.end() || !button->is_string() ||
          (*button != "left" && *button != "right" && *button != "middle")) {
        error = "\"button\" must be left, right or middle";
        return std::nullopt;
      }
      input.Which = *button == "left"    ? PageInput::Button::Left
                    : *button == "right" ? PageInput::Button::Right
                                         : PageInput::Button::Middle;
    }
    inputs.push_back(input);
  }
  return inputs;
}
