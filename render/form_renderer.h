#pragma once
// Paints the designer's view of a form: the form's frame and caption bar, its client area with
// the designer's dot grid, then every control and every icon window of the form's window tree
// from back to front, each clipped to its parent's client area.
//
// Within one parent the graphic controls lie under the windowed ones (they are drawn on the
// parent's own surface); the windowed children and the designer's bare icon windows follow the
// window system's z-order.
//
// A repaint of one window (UpdateWindow during a slide) paints only what changed: the window's
// own rectangle and every place a window of the tree has moved from or to since it was last
// painted. A repaint of the form itself paints only those moved places, as the system repaints
// no more than a window's invalid region. A window that moved as a whole (the bar at a step of
// its slide) keeps its picture: its pixels move, as the system copies a moved window's bits, and
// only the strip it uncovered or newly showed is painted.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "render/cairo_device.h"
#include "render/drawing_layout.h"
#include "render/icon_picture.h"
#include "render/picture_data.h"
#include "render/stand_in_look.h"

class TMenuItem;

class FormRenderer {
 public:
  // The form must outlive the renderer; its window tree is read at every paint. icons: the
  // designer's icon windows of the form (nullptr when it has none), which must outlive it too.
  explicit FormRenderer(TWinControl& form, const IconWindows* icons = nullptr);

  // Paints everything anew (the surface follows the form's size).
  void PaintAll();
  // Paints what changed since the last paint, for a repaint of the window. False, and nothing is
  // painted, when the window is not the form's nor one of its descendants.
  bool PaintWindow(HWND window);
  // The rectangle the last paint covered, in surface coordinates (empty when it painted nothing).
  TRect LastPainted() const { return FLastPainted; }

  CairoDeviceContext& Device() { return *FDevice; }
  bool WritePng(const std::string& path, std::string& error) { return FDevice->WritePng(path, error); }
  // Finds the other forms that the form's references name ("MainForm.Icons"), from the next full
  // paint on; without it they are drawn as if they named nothing.
  void SetOtherForms(OtherFormLookup others) { FOtherForms = std::move(others); }
  // Where a point of the form's client area lands on the surface.
  TPoint ClientToSurface(TPoint client) const;
  // What the last full paint could not draw as the form says (a damaged picture), one line each.
  const std::vector<std::string>& Warnings() const { return FWarnings; }
  // The layout of the last full paint.
  const DrawingLayout& Layout() const { return FLayout; }
  // The tab of a page control or tab control of the form at a point of the surface, as the last
  // full paint laid it out; nothing off its tabs.
  std::optional<PageTab> TabAt(const TControl& control, TPoint surface);
  // The control of the form that the last full paint showed at a point of the surface: the
  // innermost one there, the frontmost where they overlap; nullptr where none is (the form's own
  // area or its frame).
  TControl* ControlAt(TPoint surface);
  // Where a control of the form lies on the surface, as the last full paint laid it out (a label
  // as wide as its text); the root's is the whole picture.
  TRect PictureRect(const TControl& control);
  // Whether the picture sizes the control itself, whatever its bounds say: a label that is as wide
  // as its text.
  bool SizesItself(const TControl& control);
  // The items of the form's main menu bar as the last full paint laid them out, on the surface;
  // none without a main menu.
  struct MenuBarItem {
    TMenuItem* Item;
    TRect Cell;
  };
  std::vector<MenuBarItem> MenuBarItems();
  // The icons' captions as the last paint laid them out.
  const std::vector<IconPictures::Caption>& IconCaptions() const { return FIcons.Captions(); }

  // A frame (any root that is no form) is drawn as its client area alone, with no window frame
  // around it.
  static bool IsFrame(const TWinControl& root);
  // What a frame's picture shows: the client size its file gives, else its size.
  static TPoint FrameSize(const TWinControl& root);
  // Where the root's client area starts in its picture (below a form's caption and menu bars).
  static TPoint ClientOriginOnPicture(const TWinControl& root, const DrawingLayout& layout);

 private:
  void EnsureSurface();
  void PaintRegion(const TRect& region);
  void PaintFormFrame();
  // The largest part of area that one opaque window of the form covers.
  TRect OpaqueCover(const TRect& area) const;
  // clientOrigin: where the parent's client area starts on the surface.
  void PaintChildren(TWinControl& parent, const TRect& clientClip, TPoint clientOrigin);
  void PaintControl(TControl& control, const TRect& parentClip, TPoint parentOrigin);
  // Shown in the designer and not a page control's hidden sheet.
  bool Shows(const TControl& control) const;
  TPoint PictureSize() const;
  // Where the menu bar lies on the surface (empty without a main menu).
  TRect MenuBarRect() const;
  // The menu bar's items as they are drawn in bar, each with its image when it has one.
  struct MenuBarCell {
    MenuBarItem Place;
    std::string Caption;
    DecodedPicture Image;
    TPoint ImageSize;
    bool Pictured = false;
  };
  std::vector<MenuBarCell> MenuBarCells(const TRect& bar);
  void PaintMenuBar(const TRect& bar);
  // The window's rectangle on the surface, and where its client area starts.
  TRect SurfaceRect(HWND window) const;
  TRect SurfaceRect(const TControl& control) const;
  TPoint SurfaceOrigin() const;
  // Where a control's client area starts on the surface, as laid out.
  TPoint LaidOutClientOrigin(const TWinControl& control) const;
  // The part of a laid-out windowed control's picture that its children are drawn in.
  TRect LaidOutClientRect(const TWinControl& control, const TRect& rect) const;
  // The innermost control within parent shown at a point inside clip.
  TControl* ControlIn(TWinControl& parent, TPoint at, const TRect& clip);
  // Records where every window of the tree is now, for the next partial repaint.
  void RememberPlaces(HWND window);
  void RememberPlaces(HWND window, TPoint clientOrigin);

  TWinControl& FForm;
  const IconWindows* FIconWindows;
  IconPictures FIcons;
  OtherFormLookup FOtherForms;
  DrawingLayout FLayout;
  bool FLaidOut = false;
  bool FFrame = false;
  TColor FFace = clBtnFace;
  std::vector<std::string> FWarnings;
  std::unique_ptr<CairoDeviceContext> FDevice;
  struct Place {
    HWND Window;
    HWND Parent;
    TRect Rect;    // on the surface, within the parent's client area; empty when hidden
    TRect Bounds;  // on the surface, whole
  };
  // When one opaque child of the form, with nothing in front of it, has moved along one axis
  // (a slide step), moves its pixels and says what is left to paint.
  bool MoveBits(const std::vector<Place>& before, HWND formWindow, TRect& damage);
  std::vector<Place> FPlaces;  // every window of the tree, in walk order
  TRect FRegion;               // what the paint in progress may touch
  TRect FCover;                // of FRegion, what an opaque window of the form paints itself
  TRect FLastPainted;
};

// Keeps the picture of a form up to date at every repaint the window system asks for (the
// UpdateWindow calls of a slide), while it is installed as the window system's paint hook, and
// writes each repaint as a numbered PNG when it has a directory: DIR/frame-0001.png,
// DIR/frame-0002.png, ... Repaints of windows of other forms are ignored.
class FrameRecorder {
 public:
  // An empty directory paints and writes nothing.
  FrameRecorder(FormRenderer* renderer, std::string directory);
  ~FrameRecorder();
  FrameRecorder(const FrameRecorder&) = delete;
  FrameRecorder& operator=(const FrameRecorder&) = delete;
  // The form whose repaints are painted (and written) from now on; nullptr for none.
  void SetRenderer(FormRenderer* renderer) { FRenderer = renderer; }
  int FramesWritten() const { return FCount; }
  // The first write error, naming the file and the reason, if any (later frames are still attempted).
  const std::string& Error() const { return FError; }

 private:
  FormRenderer* FRenderer;
  std::string FDirectory;
  int FCount = 0;
  std::string FError;
};
