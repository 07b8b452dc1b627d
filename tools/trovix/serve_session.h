#pragma once
// What the live designer's page does besides the mouse, as the tool's own commands: each action of
// the page (a palette drop, a pick in the component tree, an edit in the object inspector, Delete,
// a save) becomes the script line that does the same and is run by the session's runner, counted
// as the person's next action. The page itself adds nothing to what the designer does.

#include <optional>
#include <string>
#include <vector>

#include "server/page_input.h"
#include "tools/trovix/form_state.h"

class LiveDesigner;
class SessionRunner;
class TControl;
class TMenuItem;
class TFormDesignerImpl;

class ServeSession {
 public:
  // file is the form file opened (empty for a new form); Save As writes only inside its folder
  // (the current folder for a new form). binary: the file is in the binary format. messages: what
  // opening the form told, for the page to show.
  ServeSession(SessionRunner& runner, LiveDesigner& live, TFormDesignerImpl& designer, std::string file, bool binary,
               std::vector<std::string> messages = {});

  // The page's action, a JSON object with "do": select, add, delete, set, rename, place, nudge,
  // save or saveAs. Answers {} or {"error": why}; a refused action changes nothing.
  std::string Act(const std::string& body);
  // The components by parent, the selection with its places on the picture, the published
  // properties of the component the inspector shows, and what opening the form told.
  std::string Design() const;
  // The palette's pages with their classes, and a class's palette picture as PNG (empty: none).
  std::string Palette() const;
  std::string PalettePicture(const std::string& className) const;

  // The designer's own use of the mouse over the form: a left press on a control, on an icon or
  // on the form's empty area selects it (with Shift, adds it to the selection or takes it out),
  // and an icon dragged moves there; a press on an item of the main menu bar selects it and opens
  // its menu. Collectors keep their own mouse. True when taken.
  bool Mouse(const PageInput& input, TPoint screen);

  // The file the form is saved to; empty until a new form got a name.
  const std::string& File() const { return FFile; }

 private:
  // Runs a script line as the person's next action; its error text, empty when it ran.
  std::string Run(const std::string& line);
  std::string Save(const std::string& path);
  // Where a name given to Save As lands, or why it may not be written.
  std::optional<std::string> SaveAsPath(const std::string& name, std::string& error) const;
  // The form's component under a point of the screen as the designer sees it (a control, an
  // icon's component or the form), or nullptr.
  TComponent* ComponentAt(TPoint screen) const;

  SessionRunner& FRunner;
  LiveDesigner& FLive;
  TFormDesignerImpl& FDesigner;
  std::string FFile;
  std::string FFolder;  // where Save As may write
  bool FBinary;
  std::vector<std::string> FMessages;
  // A press the designer took, and the icon it may drag.
  // The sides of a control that a drag moves: all four to move it, one or two to resize it.
  struct DragEdges {
    bool Left = false, Top = false, Right = false, Bottom = false;
    bool Any() const { return Left || Top || Right || Bottom; }
  };
  // Where a control lies on the screen as the picture shows it.
  TRect ScreenRectOf(const TControl& control) const;
  // The sides that a press on a handle of bounds (on the screen) moves; none off them.
  static DragEdges HandleAt(const TRect& bounds, TPoint screen);
  // A press on a page control's tab (or a tab control's) shows that page, as the designer does.
  void ShowTabAt(TControl& control, TPoint screen);
  void DragControl(TControl& control, TPoint by);
  // Gives a control new bounds as a script sets them, a line for each property that changes; the
  // first refusal ends it, and its error is answered (empty when all was set).
  std::string PlaceControl(TControl& control, const TRect& from, const TRect& to);
  // The keyboard's moves of the selected controls: by so much, or their right and bottom sides.
  std::string Nudge(TPoint by, bool resize);
  // The selected controls that can be moved: not the form, each with a parent.
  std::vector<TControl*> SelectedControls() const;
  std::string DeleteSelection();
  // Shows an item of the main menu bar (cell: where the bar shows it on the picture) as the
  // designer does: the item is selected, and its menu opens below it; an item picked there is
  // selected in turn.
  void OpenMenuBarItem(TMenuItem& item, const TRect& cell);

  bool FPressTaken = false;
  TComponent* FDragged = nullptr;
  TPoint FDragFrom, FDragStart;
  DragEdges FDragEdges;
  TRect FDragBounds;
};
