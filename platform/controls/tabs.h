#pragma once
// TTabSet: a strip of tabs along the bottom of a window. Before it makes another tab current,
// whether the user clicked it or the program set TabIndex, it asks its OnChange handler, which may
// refuse. Clearing the tabs makes TabIndex -1 without asking.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/controls.h"

using TTabChangeEvent = std::function<void(TObject* sender, int newTab, bool& allowChange)>;

class TTabSet : public TCustomControl {
  TROVIX_CLASS_INFO
 public:
  explicit TTabSet(TComponent* owner);

  class TTabList {
   public:
    int Count() const { return FTexts ? static_cast<int>(FTexts->size()) : 0; }
    void Clear();
    int Add(const std::string& text);  // returns the new tab's position
    // Clears the list and gives it the texts of another one, in the same storage until either
    // list changes: strips that name the same tabs hold one copy of the texts.
    void Share(const TTabList& other);
    const std::string& Strings(int index) const;
    const std::string& operator[](int index) const { return Strings(index); }
    int IndexOf(const std::string& text) const;
    // Counts the changes of the texts (clears, appends and shares).
    std::uint64_t Changes() const { return FChanges; }
    // Whether both lists hold their texts in one storage, and so the same texts.
    bool SharesTexts(const TTabList& other) const { return FTexts && FTexts == other.FTexts; }

   private:
    friend class TTabSet;
    explicit TTabList(TTabSet& owner) : FOwner(owner) {}
    TTabSet& FOwner;
    std::shared_ptr<std::vector<std::string>> FTexts;  // copied before a change while shared
    std::uint64_t FChanges = 0;
  };

  TTabList& Tabs() { return FTabs; }
  const TTabList& Tabs() const { return FTabs; }
  int TabIndex() const { return FTabIndex; }
  void SetTabIndex(int index);
  bool DitherBackground() const { return FDitherBackground; }
  void SetDitherBackground(bool value) { FDitherBackground = value; }
  // The tab under a point of the strip, or -1.
  int TabAt(int x, int y);
  TRect TabRect(int index);

  TTabChangeEvent OnChange;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  TTabList FTabs{*this};
  int FTabIndex = -1;
  bool FDitherBackground = true;
};
