#pragma once
// The designer thread of the live designer: it runs the form's message loop on the real clock,
// takes the jobs that the server's threads hand it (the page's mouse, its answers to menus and
// dialogs, questions about the state) in the order they came, and publishes every repaint of the
// form. Popup menus and dialogs become page elements; while one is open the loop runs on inside
// it, as the platform's modal loops do, and the form gets no mouse.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/designer_queue.h"
#include "server/frame_channel.h"
#include "server/page_input.h"

class FormRenderer;
class TComponent;
class TFormDesignerImpl;
class TPopupMenu;
struct DialogEvent;

class LiveDesigner {
 public:
  // The form of the designer must be a windowed form or frame; renderer paints it. From now on the
  // window system runs on the real clock, and the dialogs and popup menus go to the page; both are
  // given back when the designer goes.
  LiveDesigner(TFormDesignerImpl& designer, FormRenderer& renderer, FrameChannel& channel, DesignerQueue& queue);
  // The designer of a data module: the page shows its icons on a plain surface, as the designer's
  // window of the module holds them.
  LiveDesigner(TFormDesignerImpl& designer, FrameChannel& channel, DesignerQueue& queue);
  ~LiveDesigner();
  LiveDesigner(const LiveDesigner&) = delete;
  LiveDesigner& operator=(const LiveDesigner&) = delete;

  // Runs the loop until the queue stops.
  void Run();
  // Runs the loop until done() holds or the queue stops; true when done() held.
  bool RunUntil(const std::function<bool()>& done);

  // The page's mouse, at pixels of the picture.
  void Input(const PageInput& input);
  // Shows a modal element (a JSON object with "kind") on the page and runs the loop until the
  // page's answer is taken: accept checks an answer and keeps what it needs, returning an error
  // text (empty when it took the answer). False when the server stopped first.
  bool RunModal(nlohmann::json element, std::function<std::string(const nlohmann::json&)> accept);
  // The page's answer to the modal element with that id; an error text when there is no such
  // element open or the answer does not fit it.
  std::string Answer(std::uint64_t id, const nlohmann::json& answer);
  bool InModal() const { return !FModals.empty(); }
  // Shows a menu on the page at a pixel of the picture and runs the loop until it is answered:
  // items are the page's menu items, each {"caption", "enabled", "separator", "items"}. Answers the
  // positions of the item picked, one a level; nothing when the menu was closed with nothing
  // picked or the server stopped first. Only an enabled item that opens no submenu is picked.
  std::optional<std::vector<int>> RunMenu(nlohmann::json items, TPoint at);
  // Closes an open popup menu with nothing picked, as a menu closes once its window has lost the
  // focus: a page that opens or the last one that goes takes the menu of the page before with it.
  // A dialog stays, waiting for its answer. False when no menu was open.
  bool CloseMenu();
  // Runs a job once the one in progress has ended (what the platform posts to itself).
  void Defer(std::function<void()> job) { FDeferred.push_back(std::move(job)); }

  // Where a pixel of the picture is on the screen, and the other way round.
  TPoint PictureToScreen(int x, int y) const;
  TPoint ScreenToPicture(TPoint screen) const;
  // Whether the form has changes that were not saved.
  bool Unsaved() const;
  // The form was saved as it is now.
  void MarkSaved();
  // The person's actions so far: presses and double clicks on the form, answers to menus and
  // dialogs, and what the page's panels did (CountAction).
  int Actions() const { return FActions; }
  int CountAction() { return ++FActions; }
  // Told of every dialog (an input dialog once it is answered, the others as they open) and of
  // every popup menu as it opens, at screen coordinates.
  std::function<void(const DialogEvent&)> OnDialog;
  std::function<void(TPopupMenu& menu, int x, int y)> OnPopup;
  // Sees the page's mouse first, at its place on the screen; true when it took the event, which
  // then goes no further.
  std::function<bool(const PageInput& input, TPoint screen)> OnMouse;
  // Paints the whole form and publishes what changed.
  void Repaint();
  // The renderer of a form's picture, as the last paint laid the form out; nullptr for a data module.
  FormRenderer* Renderer() const { return FRenderer; }

 private:
  class Dialogs;
  class Popups;
  // What the page shows of the root, and where it lies on the screen.
  class View;
  class FormView;
  class ModuleView;
  LiveDesigner(TFormDesignerImpl& designer, std::unique_ptr<View> view, FormRenderer* renderer, FrameChannel& channel,
               DesignerQueue& queue);
  struct Modal {
    std::uint64_t Id;
    nlohmann::json Element;
    std::function<std::string(const nlohmann::json&)> Accept;
    bool Answered = false;
  };
  void InstallModalServices();
  void RemoveModalServices();
  void RunJob(const DesignerQueue::Job& job);
  void PublishPicture();
  void PublishModal();
  void PublishStatus();

  TFormDesignerImpl& FDesigner;
  std::unique_ptr<View> FView;
  FormRenderer* FRenderer;
  FrameChannel& FChannel;
  DesignerQueue& FQueue;
  int FSavedModifiedCount = 0;
  int FActions = 0;
  // What the page's panels show changes with these: a new value gets a new revision.
  struct DesignSignature {
    int Modified = -1;
    int Components = -1;
    std::vector<const TComponent*> Selection;
    bool operator==(const DesignSignature&) const = default;
  };
  DesignSignature FDesignSignature;
  std::uint64_t FDesignRevision = 0;
  std::vector<std::unique_ptr<Modal>> FModals;  // innermost last
  std::uint64_t FNextModalId = 1;
  std::vector<std::function<void()>> FDeferred;
  DesignerQueue::Clock::time_point FLastRepaint;
};
