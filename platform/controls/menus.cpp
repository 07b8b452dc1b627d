#include "platform/controls/menus.h"

#include <algorithm>

#include "platform/classes/lists.h"
#include "platform/controls/application.h"
#include "platform/system/platform_context.h"

const TClassInfo& TMenuItem::StaticClass() {
  static const TClassInfo info = [] {
    TClassInfo c{"TMenuItem", &TComponent::StaticClass(), {}, {}};
    c.Create = [](TComponent* owner) -> TComponent* { return new TMenuItem(owner); };
    return c;
  }();
  return info;
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
  if (FParent) FParent->Remove(this);
  for (TMenuItem* item : FItems) item->FParent = nullptr;
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return FItems[static_cast<std::size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  if (item->FParent) throw EInvalidOperation("Menu inserted twice");
  if (index < 0 || index > Count()) ListIndexError(index);
  FItems.insert(FItems.begin() + index, item);
  item->FParent = this;
}

void TMenuItem::Delete(int index) {
  if (index < 0 || index >= Count()) ListIndexError(index);
  FItems[static_cast<std::size_t>(index)]->FParent = nullptr;
  FItems.erase(FItems.begin() + index);
}

void TMenuItem::Remove(TMenuItem* item) {
  int i = IndexOf(item);
  if (i >= 0) Delete(i);
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TMenuItem::Click() {
  if (FEnabled && OnClick) OnClick(this);
}

const TClassInfo& TMenu::StaticClass() {
  static const TClassInfo info{"TMenu", &TComponent::StaticClass(), {}, {}};
  return info;
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(std::make_unique<TMenuItem>(nullptr)) {
  FItems->FMenu = this;
}

TComponent* TMenuItem::GetParentComponent() const {
  if (!FParent) return nullptr;
  if (FParent->FMenu) return FParent->FMenu;
  return FParent;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
  if (FParent) FParent->Remove(this);
  if (auto* menu = dynamic_cast<TMenu*>(parent)) menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(parent)) item->Add(this);
}

TMenu::~TMenu() = default;

const TClassInfo& TPopupMenu::StaticClass() {
  static const TClassInfo info = [] {
    TClassInfo c{"TPopupMenu", &TMenu::StaticClass(), {}, {}};
    c.Create = [](TComponent* owner) -> TComponent* { return new TPopupMenu(owner); };
    return c;
  }();
  return info;
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

TPopupMenu::~TPopupMenu() { PopupService::Current().MenuDestroyed(*this); }

void TPopupMenu::Popup(int x, int y) { PopupService::Current().Popup(*this, x, y); }

const TClassInfo& TMainMenu::StaticClass() {
  static const TClassInfo info = [] {
    TClassInfo c{"TMainMenu", &TMenu::StaticClass(), {}, {}};
    c.Create = [](TComponent* owner) -> TComponent* { return new TMainMenu(owner); };
    return c;
  }();
  return info;
}

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {}

namespace {
struct PopupPart {
  std::unique_ptr<PopupService> Service = std::make_unique<HeadlessPopupService>();
};
std::unique_ptr<PopupService>& PopupSlot() { return PlatformContext::Current().Get<PopupPart>().Service; }
}  // namespace

PopupService& PopupService::Current() { return *PopupSlot(); }

void PopupService::Set(std::unique_ptr<PopupService> service) {
  PopupSlot() = service ? std::move(service) : std::make_unique<HeadlessPopupService>();
}

void HeadlessPopupService::Popup(TPopupMenu& menu, int x, int y) {
  FOpen = &menu;
  FAt = {x, y};
  if (OnPopup) OnPopup(menu, x, y);
}

void HeadlessPopupService::MenuDestroyed(TPopupMenu& menu) {
  if (FOpen == &menu) FOpen = nullptr;
}

void HeadlessPopupService::ClickItem(TMenuItem& item) {
  FOpen = nullptr;
  try {
    item.Click();
  } catch (...) {
    Application().HandleException(std::current_exception());
  }
}
