#pragma once
// Menu items and popup menus. A menu item's sub-items are listed, not owned: detaching an item
// leaves it to its owner, which destroys it. Popup goes through a replaceable popup service, so
// that a headless session can see the opened menu and click one of its items.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/controls.h"

class TMenuItem : public TComponent {
  TROVIX_CLASS_INFO
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption) { FCaption = caption; }
  bool IsLine() const { return FCaption == "-"; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled) { FEnabled = enabled; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int index) const;
  TMenuItem* Parent() const { return FParent; }
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Detaches the sub-item at index; it is not destroyed.
  void Delete(int index);
  void Remove(TMenuItem* item);
  int IndexOf(const TMenuItem* item) const;
  // Runs OnClick when the item is enabled.
  virtual void Click();
  // Streamed inside the item or menu that lists it.
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;

  TNotifyEvent OnClick;

 private:
  std::string FCaption;
  bool FEnabled = true;
  TMenuItem* FParent = nullptr;
  std::vector<TMenuItem*> FItems;
  class TMenu* FMenu = nullptr;  // set on a menu's root item
  friend class TMenu;
};

class TMenu : public TComponent {
  TROVIX_CLASS_INFO
 public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  TMenuItem* Items() { return FItems.get(); }

 private:
  std::unique_ptr<TMenuItem> FItems;  // the root item, owned by the menu itself
};

class TPopupMenu : public TMenu {
  TROVIX_CLASS_INFO
 public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;
  // Opens the menu at a point in screen coordinates.
  virtual void Popup(int x, int y);
};

class TMainMenu : public TMenu {
  TROVIX_CLASS_INFO
 public:
  explicit TMainMenu(TComponent* owner);
};

// Opens popup menus. On the real platform the menu is modal; headless, it stays open until the
// session clicks an item or does anything else.
class PopupService {
 public:
  virtual ~PopupService() = default;
  virtual void Popup(TPopupMenu& menu, int x, int y) = 0;
  // The menu is going away: forget it.
  virtual void MenuDestroyed(TPopupMenu& menu) = 0;

  static PopupService& Current();
  // Replaces the service; returns the previous one. nullptr restores the headless one.
  static void Set(std::unique_ptr<PopupService> service);
};

class HeadlessPopupService : public PopupService {
 public:
  void Popup(TPopupMenu& menu, int x, int y) override;
  void MenuDestroyed(TPopupMenu& menu) override;
  TPopupMenu* OpenMenu() const { return FOpen; }
  TPoint OpenedAt() const { return FAt; }
  void Close() { FOpen = nullptr; }
  // Closes the menu and clicks the item (an exception goes to Application's handler).
  void ClickItem(TMenuItem& item);
  std::function<void(TPopupMenu&, int, int)> OnPopup;

 private:
  TPopupMenu* FOpen = nullptr;
  TPoint FAt;
};
