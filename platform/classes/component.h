#pragma once
// TComponent: owner, name, owned components, component state, notifications.
//
// Ownership: an owner destroys the components it owns (from the last to the first). A component
// that anyone else destroys first leaves its owner's list; the owner and, through it, every
// component it owns hear of the removal while the component still stands in the list.
// Destruction order: mark destroying (the whole owned tree), destroy owned components from last to
// first, leave the owner (with the removal notification).
//
// Who hears a notification: the base Notification passes it on to every owned component from the
// last to the first. A component whose class keeps the base Notification and that owns nothing
// would only pass it on to nobody, so an owner does not call it at all: it keeps, per owned list,
// the components that may hear something (its listeners) and calls exactly those, in the places
// and the order the full walk would reach them, also when receivers change the list meanwhile.
// A component is left out only when both hold at the moment the walk reaches it: its complete
// class says it keeps the base Notification (KeepsBaseNotification, answered only by final
// classes, so that an object still under construction, or of a class derived further, is always
// called), and it owns no components. Every inserted component starts as a listener; one that
// starts owning components becomes a listener again at once. A listener that has said insertions
// mean nothing to it while it is being read (IgnoreInsertionsWhileLoading) is passed over by the
// insertions into its owner while csLoading is in its state; removals always reach it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/classes/component_state.h"
#include "platform/classes/persistent.h"

// What the form reader kept of a component's stream (component_filer.h): only the filer knows it.
struct TStreamedState;
class TControl;  // platform/controls
struct TStreamedStateDeleter {
  void operator()(TStreamedState* state) const;
};

class TComponent : public TPersistent {
  TROVIX_CLASS_INFO
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  // Renames: the name must be a valid identifier and unique among the owner's components
  // (ignoring letter case); otherwise EComponentError and nothing changes. No notification.
  virtual void SetName(const std::string& name);
  int ComponentCount() const;
  TComponent* Components(int index) const;
  // The owned component of that name, ignoring letter case; nullptr when none. Names are unique
  // among an owner's components, so an index of them answers in constant time.
  TComponent* FindComponent(std::string_view name) const;
  int ComponentIndex() const;
  // How often an owned component has given up its name (renamed, removed or destroyed): while it
  // stays the same, every name taken before is still taken.
  std::uint64_t NamesGivenUp() const;
  // Counts the removals of the components this one owns. An insertion appends to the list and is
  // seen in ComponentCount, so while it stays the same the components counted before are still
  // the first ones, in their order (NamesGivenUp tells whether a name of theirs changed).
  std::uint64_t OwnedRemovals() const;

  TComponentState ComponentState() const { return FComponentState; }
  bool InState(TComponentStateItem s) const { return FComponentState.Contains(s); }
  // For the platform's filer and designer.
  void SetComponentState(TComponentStateItem s, bool on);
  // Sets or clears designing on this component and everything it owns.
  void SetDesigning(bool designing);

  // A number no other component of the process has had or will have: what refers to a component
  // that may be gone holds this, never a pointer.
  std::uint64_t Serial() const { return FSerial; }

  std::int32_t DesignInfo() const { return FDesignInfo; }
  void SetDesignInfo(std::int32_t value);
  // Counts the changes of any component's DesignInfo in the program: while it stays the same, every
  // component's DesignInfo is what it was.
  static std::uint64_t DesignInfoChanges();
  std::int32_t Tag() const { return FTag; }
  void SetTag(std::int32_t value) { FTag = value; }

  // Takes ownership of a component (it leaves its old owner first) and notifies opInsert.
  void InsertComponent(TComponent* component);
  // Gives up ownership (with the opRemove notification); the component is not destroyed.
  void RemoveComponent(TComponent* component);

  // Called on the owner for every component inserted into or removed from it; the base passes
  // it on to every owned component, from the last to the first.
  virtual void Notification(TComponent* component, TOperation operation);
  // Called once the whole stream of the root has been read, on each component in the order read,
  // before the values are remembered as the stream's: what depends on every value of the stream
  // (a control's aligned children) is settled here, so that it counts as read.
  virtual void ReadingEnded() {}
  // Called once the whole stream of the root has been read.
  virtual void Loaded();
  // The component this one nests in when streamed (a control's parent, a menu item's menu);
  // nullptr for a component that stands directly in its root.
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* parent) {}
  // This component as a control, nullptr when it is none: one call where a cast would search the
  // class tree, asked of every component a form's read and its designer walk over.
  virtual TControl* ToControl() { return nullptr; }
  virtual const TControl* ToControl() const { return nullptr; }
  // A form file's child position ([n]): puts child, which nests in this component, at that place
  // among the children it streams with. Components that keep no order of their children ignore it.
  virtual void SetChildOrder(TComponent* child, int order) {}
  // A non-visual component's designer position is streamed as Left and Top.
  void DefineProperties(TFiler& filer) override;
  // Marks this component and everything it owns as being destroyed.
  void Destroying();
  // Destroys every owned component, from the last to the first.
  void DestroyComponents();

  // What the form reader kept of this component's stream, so that it can be written back
  // unchanged, also what no published property models; null for a component not read. Only
  // components have streams of their own: a persistent they hold is streamed as their properties.
  std::unique_ptr<TStreamedState, TStreamedStateDeleter> StreamedState;

  // Whether a member pointer to Notification names the base's own, so that a class that
  // declares no Notification of its own and derives from none that does can say so.
  template <class MemberPointer>
  static constexpr bool IsBaseNotification =
      std::is_same_v<MemberPointer, void (TComponent::*)(TComponent*, TOperation)>;

 protected:
  // True only when this object's class is final and neither it nor any of its ancestors
  // overrides Notification: override it in final classes as
  //   bool KeepsBaseNotification() const override { return IsBaseNotification<decltype(&Self::Notification)>; }
  // A class that is not final must not answer true: a class derived from it could override.
  virtual bool KeepsBaseNotification() const { return false; }
  // Says that, while this component is being read, no insertion into its owner means anything to
  // it or to what it owns, so that a form of many such components need not tell each of them of
  // every component read after it.
  void IgnoreInsertionsWhileLoading();

 private:
  struct Listener {
    TComponent* Component;
    std::size_t Index;  // its place in Owned::Components
    bool Deaf;          // passed over by insertions: it ignores them while loading, and is loading
  };
  bool DeafToInsertions() const { return FIgnoresInsertionsWhileLoading && InState(csLoading); }
  // Tells the owner's entry of this listener whether it hears insertions now.
  void UpdateDeafness();
  // What a component keeps of the components it owns, made when it first owns one: most
  // components never own any.
  struct Owned;
  Owned& OwnedNeeded();
  void AddListener(TComponent* component);
  void DropListener(TComponent* component);
  void IndexName(TComponent* component);
  void UnindexName(TComponent* component);

  TComponent* FOwner = nullptr;
  std::uint64_t FSerial;
  std::string FName;
  std::unique_ptr<Owned> FOwned;  // nullptr until this component first owns one
  TComponentState FComponentState;
  std::int32_t FDesignInfo = 0;
  std::int32_t FTag = 0;
  bool FListening = false;  // whether this component stands in its owner's listeners
  bool FIgnoresInsertionsWhileLoading = false;
};

// The longest name of a component or a class: a form file gives a name's length in one byte.
constexpr std::size_t MaxIdentLength = 255;
// A component name: one identifier (IsIdentifier), Unicode letters and digits included, of at most
// MaxIdentLength bytes.
bool IsValidIdent(std::string_view name);
// Case-insensitive comparison of names and identifiers (ASCII letters fold).
bool SameText(std::string_view a, std::string_view b);
// The letter case fold of SameText: A to Z become a to z, every other byte stays.
constexpr unsigned char FoldCase(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + ('a' - 'A')) : b;
}
