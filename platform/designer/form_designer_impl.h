#pragma once
// The designer of one form, frame or data module open for design: its selection, its Modified count,
// palette drops with the designer's naming, rename, the Delete key, and its icon windows.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/form_designer.h"
#include "platform/designer/catalogue.h"
#include "platform/designer/component_naming.h"
#include "platform/designer/icon_windows.h"

class DesignerSession;

class TFormDesignerImpl : public TFormDesigner {
 public:
  // Designs root (a TCustomForm, a TCustomFrame or a TDataModule, already designing and with this designer set by
  // the caller). A data module has no window of its own, so the designer makes one for its icons.
  TFormDesignerImpl(DesignerSession* session, TComponent* root);
  ~TFormDesignerImpl() override;
  TFormDesignerImpl(const TFormDesignerImpl&) = delete;
  TFormDesignerImpl& operator=(const TFormDesignerImpl&) = delete;

  // The platform's calls.
  void Notification(TComponent* component, TOperation operation) override;
  // Takes the Delete key (WM_KEYDOWN with VK_DELETE) and the designer's own messages.
  bool IsDesignMsg(TControl* sender, TMessage& message) override;
  // Counts every call, the designer's own included.
  void Modified() override;

  // The contract's calls.
  void GetSelections(TComponentList& list) override;
  // Makes the component the sole selection. The root and the components it owns directly can be
  // selected; nullptr empties the selection; anything else leaves it as it is.
  void SelectComponent(TPersistent* instance) override;
  TComponent* Root() const override { return FRoot; }

  // Selection, in selection order.
  const std::vector<TComponent*>& Selection() const { return FSelection; }
  void AddToSelection(TComponent* component);
  bool IsSelected(const TComponent* component) const;

  int ModifiedCount() const { return FModifiedCount; }
  // Told of every Modified call, after it was counted.
  std::function<void()> OnModified;

  // A palette drop: constructs a component of the class with the root as owner, names it (the
  // given name, else the designer's next name for the class), shows the name as its caption or
  // text where its class does (a button, a label, an edit...), gives a control the form as parent
  // and a non-visual component its icon, and makes it the sole selection; at places a control's
  // left and top or a non-visual component's designer position. Returns the new component.
  // A class that refuses the root as owner (TClassInfo::RefusalOfOwner) shows its message in a
  // message box and none is made. A constructor that ends in EAbort leaves no component and no error box; any other
  // exception goes to Application's handler (the error box). Either way nullptr, the selection unchanged and nothing
  // Modified. A name that is not valid or taken destroys the new component and throws EComponentError.
  TComponent* Drop(const TClassInfo& cls, const std::string& name = {}, std::optional<TPoint> at = std::nullopt);
  // The class library of the form's file (the VCL's unless it was read from a .lfm file): a drop
  // makes that library's class (ClassForLibrary).
  TLibrary Library() const { return FLibrary; }
  void SetLibrary(TLibrary library) { FLibrary = library; }
  // Renames through the designer (EComponentError for a bad or taken name, or for a component
  // that comes from an ancestor form) and counts Modified. A caption or text that still is the
  // old name becomes the new one.
  void Rename(TComponent* component, const std::string& name);
  // Sets a non-visual component's designer position (DesignInfo) and moves its icon there.
  void SetDesignPosition(TComponent* component, int left, int top);
  // Destroys the selected components except the root (with the child controls of a selected
  // control that the root owns), then selects the root. Modified once when anything went. When
  // one of them comes from an ancestor form, nothing is deleted: EInvalidOperation says why.
  void DeleteSelection();

  // The window the form is drawn in and its icons stand on: the form's or frame's window, or the
  // window the designer made for a data module.
  HWND Window() const;
  IconWindows& Icons() { return FIcons; }
  const IconWindows& Icons() const { return FIcons; }
  // Makes the icons of the components inserted since the last sync. The designer runs it after a
  // drop and from the message loop (it posts itself a message when a component is inserted).
  void SyncIcons();
  // The filer calls this once the root's stream has been read: every component read gets its icon,
  // placed from its DesignInfo.
  void FormRead();
  // The session closes the root: every editor forgets its components, the selection empties,
  // and from now on the designer ignores what the platform tells it.
  void Closing();

  DesignerSession* Session() const { return FSession; }

  // The designer's own message: make the icons of components inserted meanwhile.
  static constexpr UINT CM_DESIGNERSYNC = 0xB7F0;

 private:
  class DataModuleWindow;
  void PostSync();
  bool Designs(const TComponent* component) const;

  DesignerSession* FSession;
  TComponent* FRoot;
  TLibrary FLibrary = TLibrary::Vcl;
  std::unique_ptr<DataModuleWindow> FModuleWindow;
  IconWindows FIcons;
  std::vector<TComponent*> FSelection;
  int FModifiedCount = 0;
  TComponentNameHints FNameHints;
  bool FClosing = false;
};
