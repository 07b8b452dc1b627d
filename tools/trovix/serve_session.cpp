#include "tools/trovix/serve_session.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/classes/component_filer.h"
#include "platform/classes/identifiers.h"
#include "platform/controls/controls.h"
#include "platform/controls/menus.h"
#include "platform/designer/designer_session.h"
#include "platform/designer/form_designer_impl.h"
#include "platform/system/gdi.h"
#include "platform/system/modules.h"
#include "platform/system/window_system.h"
#include "render/cairo_device.h"
#include "render/form_renderer.h"
#include "render/property_values.h"
#include "render/stand_in_look.h"
#include "server/live_designer.h"
#include "server/live_server.h"
#include "tools/trovix/script.h"
#include "tools/trovix/session_runner.h"
#include "trovix/trovebar.h"

namespace fs = std::filesystem;

namespace {

Json Refused(const std::string& why) { return Json{{"error", why}}; }

// A word of a script line: bare when it reads back as the same word, else quoted.
std::string Word(const std::string& text) {
  bool bare = !text.empty() && text.front() != '#';
  for (char c : text)
    if (std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\\') bare = false;
  return bare ? text : QuoteScriptWord(text);
}

const std::string* StringField(const Json& action, const char* key) {
  auto it = action.find(key);
  return it != action.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

bool IntField(const Json& action, const char* key, int& value) {
  auto it = action.find(key);
  if (it == action.end() || !it->is_number_integer()) return false;
  auto v = it->get<std::int64_t>();
  if (v < -32768 || v > 32767) return false;
  value = static_cast<int>(v);
  return true;
}

Json BoundsJson(TPoint at, int width, int height) { return Json::array({at.X, at.Y, width, height}); }

// The editor a property takes, with what it needs to offer; object holds the property.
Json PropertyRow(const std::string& path, const TPropertyInfo& p, const Json& value, const TObject& object) {
  Json row = Json::object();
  row["name"] = path;
  switch (p.Kind) {
    case TPropKind::Integer:
      if (p.Idents) {
        row["kind"] = p.Idents == &ColorIdents() ? "color" : "ident";
        if (p.Idents == &ColorIdents() && p.GetOrd) {
          // What the colour looks like, system colours resolved: #RRGGBB.
          static constexpr char hex[] = "0123456789abcdef";
          std::uint32_t rgb = ColorToRGB(static_cast<TColor>(p.GetOrd(object)));
          std::string shown = "#";
          for (int shift = 20; shift >= 0; shift -= 4) shown += hex[(rgb >> shift) & 0xF];
          row["rgb"] = shown;
        }
        Json idents = Json::array();
        for (const TIdentMapEntry& e : p.Idents->Entries) idents.push_back(e.Name);
        row["idents"] = idents;
      } else {
        row["kind"] = "integer";
      }
      break;
    case TPropKind::Boolean: row["kind"] = "boolean"; break;
    case TPropKind::Enumeration:
      row["kind"] = "enum";
      row["names"] = p.Names;
      break;
    case TPropKind::Set:
      row["kind"] = "set";
      row["names"] = p.Names;
      break;
    case TPropKind::String: row["kind"] = "string"; break;
    case TPropKind::Float: row["kind"] = "float"; break;
    case TPropKind::Class: row["kind"] = "object"; break;
  }
  row["value"] = value;
  return row;
}

Json PropertyRows(TComponent& component) {
  Json rows = Json::array();
  rows.push_back({{"name", "Name"}, {"kind", "name"}, {"value", component.Name()}});
  const Json values = PublishedProperties(component);
  for (const TPropertyInfo* p : component.ClassType().AllProperties()) {
    const Json& value = values.contains(p->Name) ? values[p->Name] : Json(nullptr);
    if (p->Kind != TPropKind::Class) {
      rows.push_back(PropertyRow(p->Name, *p, value, component));
      continue;
    }
    // A sub-object's properties are rows of their own (Font.Name); a reference is shown by name.
    const TPersistent* sub = p->ReadObject ? p->ReadObject(component) : nullptr;
    if (!sub || dynamic_cast<const TComponent*>(sub)) {
      rows.push_back(PropertyRow(p->Name, *p, value, component));
      continue;
    }
    const Json subValues = PublishedProperties(*sub);
    for (const TPropertyInfo* s : sub->ClassType().AllProperties())
      if (s->Kind != TPropKind::Class)
        rows.push_back(
            PropertyRow(p->Name + "." + s->Name, *s, subValues.contains(s->Name) ? subValues[s->Name] : Json(), *sub));
  }
  // By name, as the designer's inspector lists them.
  std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
    const auto& x = a["name"].get_ref<const std::string&>();
    const auto& y = b["name"].get_ref<const std::string&>();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                        [](char c, char d) { return FoldCase(c) < FoldCase(d); });
  });
  return rows;
}

// The page's menu of a main menu item's items at design time: every item that shows can be
// picked, to be selected; a separator too is one of the form's components, but is not picked.
Json DesignMenuItems(const TMenuItem& parent) {
  Json items = Json::array();
  for (int i = 0; i < parent.Count(); ++i) {
    const TMenuItem& item = *parent.Items(i);
    if (!PropertyValues(item).Boolean("Visible", true)) continue;
    // A form file's item keeps its caption among its values.
    const std::string caption = CaptionOf(item);
    items.push_back({{"caption", ShownCaption(caption)},
                     {"enabled", true},
                     {"separator", item.IsLine() || caption == "-"},
                     {"items", DesignMenuItems(item)},
                     {"name", item.Name()}});
  }
  return items;
}

bool IsFormFileName(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".dfm" || ext == ".lfm" || ext == ".xfm";
}

// Whether path lies in folder (both absolute and normal).
bool Inside(const fs::path& path, const fs::path& folder) {
  fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

}  // namespace

ServeSession::ServeSession(SessionRunner& runner, LiveDesigner& live, TFormDesignerImpl& designer, std::string file,
                           bool binary, std::vector<std::string> messages)
    : FRunner(runner),
      FLive(live),
      FDesigner(designer),
      FFile(std::move(file)),
      FBinary(binary),
      FMessages(std::move(messages)) {
  std::error_code ec;
  fs::path folder = FFile.empty() ? fs::current_path(ec) : fs::absolute(FFile, ec).parent_path();
  fs::path canonical = fs::canonical(folder, ec);
  FFolder = (ec ? folder : canonical).string();
}

std::string ServeSession::Run(const std::string& line) {
  const int number = FLive.CountAction();
  Json action = {{"command", line}};
  std::string error = FRunner.Perform(line, "serve", number);
  if (!error.empty()) action["error"] = error;
  FRunner.Record("action", action, number);
  return error;
}

std::string ServeSession::Act(const std::string& body) {
  const Json action = Json::parse(body, nullptr, false);
  const std::string* what = action.is_object() ? StringField(action, "do") : nullptr;
  if (!what) return JsonLine(Refused("the action must say what to \"do\""));
  std::string error;
  if (*what == "select") {
    auto names = action.find("names");
    if (names == action.end() || !names->is_array()) return JsonLine(Refused("\"names\" must be a list"));
    std::string line = "select";
    for (const Json& name : *names) {
      if (!name.is_string()) return JsonLine(Refused("\"names\" must be a list of names"));
      line += " " + Word(name.get<std::string>());
    }
    error = Run(line);
  } else if (*what == "add" || *what == "place") {
    // A drop of a class, or an icon moved: both at a point of the form's client area.
    const bool drop = *what == "add";
    const std::string* word = StringField(action, drop ? "class" : "name");
    int x = 0, y = 0;
    // A drop without a place goes where the designer puts new components.
    if (drop && word && !action.contains("x") && !action.contains("y")) {
      error = Run("add " + Word(*word));
      if (!error.empty()) return JsonLine(Refused(error));
      return JsonLine(Json::object());
    }
    if (!word || !IntField(action, "x", x) || !IntField(action, "y", y))
      return JsonLine(
          Refused(std::string(drop ? "a drop needs the \"class\"" : "a move needs the component's \"name\"") +
                  " and the place \"x\", \"y\""));
    error = Run(*what + " " + Word(*word) + (drop ? " at " : " ") + std::to_string(x) + " " + std::to_string(y));
  } else if (*what == "delete") {
    error = DeleteSelection();
  } else if (*what == "set" || *what == "rename") {
    const std::string* name = StringField(action, "name");
    const std::string* property = *what == "set" ? StringField(action, "property") : nullptr;
    const std::string* value = StringField(action, *what == "set" ? "value" : "to");
    if (!name || !value || (*what == "set" && !property))
      return JsonLine(Refused("a change needs the component's \"name\", the \"property\" and the \"value\""));
    FormRenderer* renderer = FLive.Renderer();
    auto* control = dynamic_cast<TControl*>(FDesigner.Root()->FindComponent(*name));
    if (*what == "rename" || *property == "Name") {
      error = Run("rename " + Word(*name) + " " + Word(*value));
    } else if ((SameText(*property, "Width") || SameText(*property, "Height")) && control && renderer &&
               renderer->SizesItself(*control)) {
      // As under its handles: the designer sizes such a label to its text, whatever is typed.
      return JsonLine(Refused(control->Name() + " is as large as its text while its AutoSize is True; set AutoSize to "
                                                "False to give it a size of its own"));
    } else {
      // A text is always quoted; any other value is a bare word, as a script writes it.
      TComponent* component = FRunner.CurrentRoot() && SameText(FRunner.CurrentRoot()->Name(), *name)
                                  ? FRunner.CurrentRoot()
                                  : FDesigner.Root()->FindComponent(*name);
      TObject* target = nullptr;
      const TPropertyInfo* info = nullptr;
      bool text = component && ResolvePropertyPath(*component, *property, target, info) && info &&
                  info->Kind == TPropKind::String;
      error = Run("set " + Word(*name + "." + *property) + " " + (text ? QuoteScriptWord(*value) : Word(*value)));
      // The designer counts an edit in its inspector as a change of the form.
      if (error.empty()) FDesigner.Modified();
    }
  } else if (*what == "nudge") {
    TPoint by;
    auto resize = action.find("resize");
    if (!IntField(action, "x", by.X) || !IntField(action, "y", by.Y) ||
        (resize != action.end() && !resize->is_boolean()))
      return JsonLine(Refused("a nudge needs \"x\" and \"y\", and \"resize\" true or false"));
    error = Nudge(by, resize != action.end() && resize->get<bool>());
  } else if (*what == "save") {
    if (FFile.empty()) return JsonLine(Json{{"error", "the form has no file yet"}, {"needsName", true}});
    error = Save(FFile);
  } else if (*what == "saveAs") {
    const std::string* name = StringField(action, "file");
    if (!name) return JsonLine(Refused("Save As needs the \"file\" name"));
    std::optional<std::string> path = SaveAsPath(*name, error);
    if (path) {
      error = Save(*path);
      if (error.empty()) FFile = *path;
    }
  } else {
    return JsonLine(Refused("unknown action " + JsonLine(Json(*what))));
  }
  if (!error.empty()) return JsonLine(Refused(error));
  Json done = Json::object();
  if (*what == "save" || *what == "saveAs") done["file"] = FFile;
  return JsonLine(done);
}

std::string ServeSession::DeleteSelection() {
  std::string line = "delete";
  for (TComponent* c : FDesigner.Selection())
    if (c != FDesigner.Root()) line += " " + Word(c->Name());
  if (line == "delete") return "nothing is selected that can be deleted";
  return Run(line);
}

std::string ServeSession::Save(const std::string& path) {
  bool binary = FBinary && !SameText(fs::path(path).extension().string(), ".lfm");
  std::string error = Run("save " + Word(path) + (binary ? " binary" : " text"));
  if (error.empty()) FLive.MarkSaved();
  return error;
}

std::optional<std::string> ServeSession::SaveAsPath(const std::string& name, std::string& error) const {
  const fs::path folder(FFolder);
  const std::string where = "the form is saved only in its folder " + FFolder;
  if (name.empty() || name.find('\0') != std::string::npos) {
    error = "give the file a name";
    return std::nullopt;
  }
  fs::path given(name);
  if (given.is_absolute()) {
    error = where + "; give a name inside it, not " + name;
    return std::nullopt;
  }
  if (!given.has_extension()) given += FFile.empty() ? ".dfm" : fs::path(FFile).extension().string();
  if (!IsFormFileName(given)) {
    error = "a form file is named .dfm, .lfm or .xfm, not " + given.filename().string();
    return std::nullopt;
  }
  fs::path path = (folder / given).lexically_normal();
  std::error_code ec;
  // Whatever links lie on the way, the file written must be in the folder.
  fs::path real = fs::weakly_canonical(path, ec);
  if (!Inside(path, folder) || ec || !Inside(real, folder)) {
    error = where + ": " + name + " lies outside it";
    return std::nullopt;
  }
  if (fs::is_directory(real, ec)) {
    error = name + " is a folder";
    return std::nullopt;
  }
  return path.string();
}

TComponent* ServeSession::ComponentAt(TPoint screen) const {
  WindowSystem& ws = WindowSystem::Current();
  HWND window = ws.WindowFromPoint(screen);
  if (!window) return nullptr;
  if (const TComponent* icon = FDesigner.Icons().Owner(window)) return const_cast<TComponent*>(icon);
  // A data module's empty surface is the module itself.
  if (window == FDesigner.Window() && !dynamic_cast<TControl*>(FDesigner.Root())) return FDesigner.Root();
  TComponent* root = FDesigner.Root();
  TControl* control = nullptr;
  if (FormRenderer* renderer = FLive.Renderer()) {
    // What the picture shows there, as it lays the form out: a page's controls on their sheet.
    control = renderer->ControlAt(FLive.ScreenToPicture(screen));
    if (!control) control = dynamic_cast<TControl*>(root);
  } else {
    control = dynamic_cast<TControl*>(ws.Target(window));
    if (auto* parent = dynamic_cast<TWinControl*>(control))
      if (TControl* graphic = parent->GraphicControlAt(parent->ScreenToClient(screen))) control = graphic;
  }
  while (control && control != root && control->Owner() != root) control = control->Parent();
  return control;
}

bool ServeSession::Mouse(const PageInput& input, TPoint screen) {
  using Kind = PageInput::Kind;
  if (input.What == Kind::Leave) return false;
  if (input.What == Kind::Move) return FDragged != nullptr;
  if (input.Which != PageInput::Button::Left) return false;
  if (input.What == Kind::Up) {
    bool taken = FPressTaken;
    FPressTaken = false;
    if (TComponent* dragged = std::exchange(FDragged, nullptr)) {
      TPoint by{screen.X - FDragFrom.X, screen.Y - FDragFrom.Y};
      // Another action may have taken the component meanwhile: only one still on the form moves.
      bool onForm = false;
      for (int i = 0; i < FDesigner.Root()->ComponentCount(); ++i) onForm |= FDesigner.Root()->Components(i) == dragged;
      if (onForm && (by.X != 0 || by.Y != 0)) {
        if (auto* control = dynamic_cast<TControl*>(dragged)) DragControl(*control, by);
        else
          Run("place " + Word(dragged->Name()) + " " + std::to_string(FDragStart.X + by.X) + " " +
              std::to_string(FDragStart.Y + by.Y));
      }
    }
    return taken;
  }
  // A press on a handle of the one selected control resizes it from that side or corner.
  if (input.What == Kind::Down && FDesigner.Selection().size() == 1)
    if (auto* control = dynamic_cast<TControl*>(FDesigner.Selection().front());
        control && control != FDesigner.Root() && control->Parent())
      if (DragEdges edges = HandleAt(ScreenRectOf(*control), screen); edges.Any()) {
        FPressTaken = true;
        FDragged = control;
        FDragFrom = screen;
        FDragEdges = edges;
        FDragBounds = control->BoundsRect();
        return true;
      }
  if (FormRenderer* renderer = FLive.Renderer()) {
    const TPoint at = FLive.ScreenToPicture(screen);
    for (const FormRenderer::MenuBarItem& bar : renderer->MenuBarItems())
      if (at.X >= bar.Cell.Left && at.X < bar.Cell.Right && at.Y >= bar.Cell.Top && at.Y < bar.Cell.Bottom) {
        FPressTaken = true;
        if (input.What == Kind::Down) OpenMenuBarItem(*bar.Item, bar.Cell);
        return true;
      }
  }
  TComponent* hit = ComponentAt(screen);
  // A collector's bar, buttons and tabs answer the mouse themselves.
  if (!hit || dynamic_cast<TTrovebar*>(hit) || hit->Name().empty()) return false;
  FPressTaken = true;
  if (input.What == Kind::DoubleClick) return true;
  const std::vector<TComponent*>& selection = FDesigner.Selection();
  std::vector<TComponent*> chosen;
  if (input.Keys & MK_SHIFT) {
    chosen = selection;
    if (std::erase(chosen, hit) == 0) chosen.push_back(hit);
  } else if (std::find(selection.begin(), selection.end(), hit) == selection.end()) {
    chosen = {hit};
  } else {
    chosen = selection;
  }
  if (chosen != selection) {
    std::string line = "select";
    for (TComponent* c : chosen) line += " " + Word(c->Name());
    Run(line);
  }
  if (auto* control = dynamic_cast<TControl*>(hit); control && input.What == Kind::Down) ShowTabAt(*control, screen);
  if (auto* control = dynamic_cast<TControl*>(hit)) {
    // A control is dragged within its parent; the form itself stays where it is.
    if (control != FDesigner.Root() && control->Parent() && input.What == Kind::Down) {
      FDragged = control;
      FDragFrom = screen;
      FDragEdges = {true, true, true, true};
      FDragBounds = control->BoundsRect();
    }
  } else if (FDesigner.Icons().IconOf(hit)) {
    FDragged = hit;
    FDragFrom = screen;
    FDragStart = DesignPosition(hit->DesignInfo());
  }
  return true;
}

void ServeSession::OpenMenuBarItem(TMenuItem& item, const TRect& cell) {
  if (!item.Name().empty() && (FDesigner.Selection().size() != 1 || FDesigner.Selection().front() != &item))
    Run("select " + Word(item.Name()));
  if (item.Count() == 0) return;
  const Json items = DesignMenuItems(item);
  const std::optional<std::vector<int>> picked = FLive.RunMenu(items, {cell.Left, cell.Bottom});
  // The menu took the release of the press that opened it.
  FPressTaken = false;
  if (!picked) return;
  const Json* level = &items;
  const Json* entry = nullptr;
  for (int i : *picked) {
    entry = &(*level)[static_cast<std::size_t>(i)];
    level = &(*entry)["items"];
  }
  if (const std::string& name = (*entry)["name"].get_ref<const std::string&>(); !name.empty())
    Run("select " + Word(name));
}

void ServeSession::ShowTabAt(TControl& control, TPoint screen) {
  FormRenderer* renderer = FLive.Renderer();
  const std::optional<PageTab> tab = renderer ? renderer->TabAt(control, FLive.ScreenToPicture(screen)) : std::nullopt;
  if (!tab || tab->Active) return;
  // A sheet is shown by naming it; a tab control's tab by its place.
  std::string value;
  if (!tab->Sheet) value = "TabIndex " + std::to_string(tab->Index);
  else if (!tab->Sheet->Name().empty()) value = "ActivePage " + Word(tab->Sheet->Name());
  else return;
  if (Run("set " + Word(control.Name()) + "." + value).empty()) FDesigner.Modified();
}

TRect ServeSession::ScreenRectOf(const TControl& control) const {
  if (FormRenderer* renderer = FLive.Renderer()) {
    const TRect r = renderer->PictureRect(control);
    const TPoint at = FLive.PictureToScreen(r.Left, r.Top);
    return Bounds(at.X, at.Y, r.Width(), r.Height());
  }
  const TPoint at = control.Parent() ? control.Parent()->ClientToScreen({control.Left(), control.Top()})
                                     : control.ClientToScreen({0, 0});
  return Bounds(at.X, at.Y, control.Width(), control.Height());
}

ServeSession::DragEdges ServeSession::HandleAt(const TRect& bounds, TPoint screen) {
  // The handles as the page draws them: squares of 5 at the corners and the middles of the sides.
  constexpr int Size = 5;
  const TPoint at{bounds.Left, bounds.Top};
  const int xs[] = {at.X - 2, at.X + bounds.Width() / 2 - 2, at.X + bounds.Width() - 3};
  const int ys[] = {at.Y - 2, at.Y + bounds.Height() / 2 - 2, at.Y + bounds.Height() - 3};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if ((i != 1 || j != 1) && screen.X >= xs[i] && screen.X < xs[i] + Size && screen.Y >= ys[j] &&
          screen.Y < ys[j] + Size)
        return {i == 0, j == 0, i == 2, j == 2};
  return {};
}

void ServeSession::DragControl(TControl& control, TPoint by) {
  // A control that sizes itself (a label as wide as its text) keeps its size, as the designer's
  // auto-sized labels do: its handles resize nothing, and it can only be moved.
  const bool resize = !(FDragEdges.Left && FDragEdges.Right && FDragEdges.Top && FDragEdges.Bottom);
  if (FormRenderer* renderer = FLive.Renderer(); resize && renderer && renderer->SizesItself(control)) return;
  TRect b = FDragBounds;
  if (FDragEdges.Left) b.Left += by.X;
  if (FDragEdges.Right) b.Right += by.X;
  if (FDragEdges.Top) b.Top += by.Y;
  if (FDragEdges.Bottom) b.Bottom += by.Y;
  // A side dragged past the other one stops a pixel short of it.
  if (b.Width() < 1) {
    if (FDragEdges.Left && !FDragEdges.Right) b.Left = b.Right - 1;
    else b.Right = b.Left + 1;
  }
  if (b.Height() < 1) {
    if (FDragEdges.Top && !FDragEdges.Bottom) b.Top = b.Bottom - 1;
    else b.Bottom = b.Top + 1;
  }
  PlaceControl(control, FDragBounds, b);
}

std::string ServeSession::PlaceControl(TControl& control, const TRect& from, const TRect& to) {
  // The designer counts what was set as a change of the form, as it does an edit in its inspector.
  const std::pair<const char*, std::pair<int, int>> changes[] = {
      {"Left", {to.Left, from.Left}},
      {"Top", {to.Top, from.Top}},
      {"Width", {to.Width(), from.Width()}},
      {"Height", {to.Height(), from.Height()}},
  };
  bool changed = false;
  std::string error;
  for (const auto& [property, values] : changes) {
    if (values.first == values.second) continue;
    error = Run("set " + Word(control.Name() + "." + property) + " " + std::to_string(values.first));
    if (!error.empty()) break;
    changed = true;
  }
  if (changed) FDesigner.Modified();
  return error;
}

std::vector<TControl*> ServeSession::SelectedControls() const {
  std::vector<TControl*> controls;
  for (TComponent* c : FDesigner.Selection())
    if (auto* control = dynamic_cast<TControl*>(c); control && c != FDesigner.Root() && control->Parent())
      controls.push_back(control);
  return controls;
}

std::string ServeSession::Nudge(TPoint by, bool resize) {
  const std::vector<TControl*> controls = SelectedControls();
  if (controls.empty()) return "no control is selected";
  FormRenderer* renderer = FLive.Renderer();
  for (TControl* control : controls) {
    const TRect from = control->BoundsRect();
    TRect to = Rect(from.Left + by.X, from.Top + by.Y, from.Right + by.X, from.Bottom + by.Y);
    if (resize) {
      // A control that sizes itself keeps its size, as under its handles; none is made smaller
      // than a pixel.
      if (renderer && renderer->SizesItself(*control)) continue;
      to = Rect(from.Left, from.Top, std::max(from.Right + by.X, from.Left + 1),
                std::max(from.Bottom + by.Y, from.Top + 1));
    }
    if (std::string error = PlaceControl(*control, from, to); !error.empty()) return error;
  }
  return "";
}

std::string ServeSession::Design() const {
  TComponent& root = *FDesigner.Root();
  WindowSystem& ws = WindowSystem::Current();
  Json components = Json::array();
  auto entry = [&](TComponent& c, TComponent* parent) {
    Json j = Json::object();
    j["name"] = c.Name();
    j["class"] = c.ClassName();
    j["parent"] = parent ? Json(parent->Name()) : Json(nullptr);
    // Where the designer's handles go on the picture.
    if (auto* control = dynamic_cast<TControl*>(&c)) {
      // Where the picture shows it.
      const TRect r = ScreenRectOf(*control);
      j["bounds"] = &c == &root ? BoundsJson({0, 0}, control->Width(), control->Height())
                                : BoundsJson(FLive.ScreenToPicture({r.Left, r.Top}), r.Width(), r.Height());
    } else if (HWND icon = FDesigner.Icons().IconOf(&c)) {
      TRect r = ws.ScreenRect(icon);
      j["bounds"] = BoundsJson(FLive.ScreenToPicture({r.Left, r.Top}), r.Width(), r.Height());
      j["icon"] = true;
    }
    components.push_back(j);
  };
  entry(root, nullptr);
  for (int i = 0; i < root.ComponentCount(); ++i) {
    TComponent* c = root.Components(i);
    if (c->Name().empty()) continue;
    TComponent* parent = c->GetParentComponent();
    entry(*c, parent ? parent : &root);
  }
  Json selection = Json::array();
  for (TComponent* c : FDesigner.Selection()) selection.push_back(c->Name());
  TComponent* shown = FDesigner.Selection().empty() ? &root : FDesigner.Selection().front();
  Json j = Json::object();
  j["form"] = root.Name();
  j["file"] = FFile.empty() ? Json(nullptr) : Json(FFile);
  j["folder"] = FFolder;
  j["unsaved"] = FLive.Unsaved();
  // Where the client area starts: a data module's is its whole picture.
  const auto* form = dynamic_cast<TControl*>(&root);
  TPoint client = FLive.ScreenToPicture(form ? form->ClientToScreen({0, 0}) : ws.ClientOrigin(FDesigner.Window()));
  j["client"] = Json::array({client.X, client.Y});
  j["selection"] = selection;
  j["components"] = components;
  j["inspector"] = {{"component", shown->Name()}, {"class", shown->ClassName()}, {"rows", PropertyRows(*shown)}};
  j["messages"] = FMessages;
  return JsonLine(j);
}

std::string ServeSession::Palette() const {
  Json pages = Json::array();
  for (const PalettePage& page : FRunner.Session().Palette().Pages()) {
    Json classes = Json::array();
    for (const TClassInfo* cls : page.Classes) {
      // The pictures come along, so that the page needs one request for the whole palette.
      std::string png = PalettePicture(cls->Name);
      classes.push_back({{"name", cls->Name}, {"picture", png.empty() ? Json(nullptr) : Json(Base64(png))}});
    }
    pages.push_back({{"name", page.Name}, {"classes", classes}});
  }
  return JsonLine(Json{{"pages", pages}});
}

std::string ServeSession::PalettePicture(const std::string& className) const {
  const TClassInfo* cls = FRunner.Session().FindPaletteClass(className);
  // The class's own picture, else its nearest ancestor's, as the designer finds them.
  for (; cls; cls = cls->Parent)
    for (TLibModule* module = LibModuleList(); module; module = module->Next) {
      HBITMAP bitmap = LoadBitmapA(module->ResInstance, cls->Name.c_str());
      if (!bitmap) continue;
      std::string png;
      // Drawn as the designer draws it on a button's face: its bottom-left pixel's colour is clear.
      if (const BitmapImage* image = GetBitmapImage(bitmap); image && image->Width > 0 && image->Height > 0)
        png = EncodeTransparentPng(*image, image->PixelAt(0, image->Height - 1));
      DeleteObject(bitmap);
      return png;
    }
  return "";
}
