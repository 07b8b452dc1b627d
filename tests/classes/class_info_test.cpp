#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/class_info.h"
#include "platform/classes/component.h"

namespace {

class TCollectorBase : public TComponent {
  TROVIX_CLASS_INFO
 public:
  using TComponent::TComponent;
};

class TCollectorPlus : public TCollectorBase {
  TROVIX_CLASS_INFO
 public:
  using TCollectorBase::TCollectorBase;
};

const TClassInfo& TCollectorBase::StaticClass() {
  static const TClassInfo info = [] {
    TClassInfo c{"TCollectorBase", &TComponent::StaticClass(), {}, {}};
    c.Create = [](TComponent* owner) -> TComponent* { return new TCollectorBase(owner); };
    return c;
  }();
  return info;
}

const TClassInfo& TCollectorPlus::StaticClass() {
  static const TClassInfo info{"TCollectorPlus", &TCollectorBase::StaticClass(), {}, {}};
  return info;
}

std::vector<std::string> Chain(const TObject& object) {
  std::vector<std::string> names{object.ClassName()};
  for (const TClassInfo* c = object.ClassParent(); c; c = c->Parent) names.push_back(c->Name);
  return names;
}

TEST(ClassInfo, ClassParentWalksUpToTheRoot) {
  TCollectorPlus plus(nullptr);
  EXPECT_EQ(Chain(plus),
            (std::vector<std::string>{"TCollectorPlus", "TCollectorBase", "TComponent", "TPersistent", "TObject"}));
  TComponent plain(nullptr);
  EXPECT_EQ(Chain(plain), (std::vector<std::string>{"TComponent", "TPersistent", "TObject"}));
}

TEST(ClassInfo, TheClassTestHoldsForTheClassAndItsDescendantsOnly) {
  TCollectorBase base(nullptr);
  TCollectorPlus plus(nullptr);
  TComponent plain(nullptr);
  struct Case {
    const TObject* Object;
    const char* What;
    bool IsBase, IsPlus, IsComponent;
  };
  const Case cases[] = {
      {&base, "base", true, false, true},
      {&plus, "derived", true, true, true},
      {&plain, "plain component", false, false, true},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.Object->Is<TCollectorBase>(), k.IsBase) << k.What;
    EXPECT_EQ(k.Object->Is<TCollectorPlus>(), k.IsPlus) << k.What;
    EXPECT_EQ(k.Object->Is<TComponent>(), k.IsComponent) << k.What;
    EXPECT_TRUE(k.Object->Is<TObject>()) << k.What;
  }
  EXPECT_TRUE(plus.ClassType().InheritsFromName("TCollectorBase"));
  EXPECT_FALSE(plus.ClassType().InheritsFromName("tcollectorbase")) << "class names compare exactly";
}

TEST(ClassInfo, RegisteredClassesAreFoundIgnoringCaseAndConstructedWithTheirOwner) {
  RegisterClass(TCollectorBase::StaticClass());
  const TClassInfo* found = FindClass("tcollectorbase");
  ASSERT_EQ(found, &TCollectorBase::StaticClass());
  TComponent owner(nullptr);
  TComponent* made = found->Create(&owner);
  EXPECT_EQ(made->Owner(), &owner);
  EXPECT_EQ(made->ClassName(), "TCollectorBase");
  EXPECT_EQ(FindClass("TNoSuchClass"), nullptr);
  UnregisterClass(TCollectorBase::StaticClass());
  EXPECT_EQ(FindClass("TCollectorBase"), nullptr);
}

TEST(ClassInfo, RuntimeClassesJoinTheChain) {
  TClassInfo& dataSet = MakeRuntimeClass("TDataSet", &TComponent::StaticClass());
  TClassInfo& table = MakeRuntimeClass("TTable", &dataSet);
  EXPECT_TRUE(table.InheritsFrom(dataSet));
  EXPECT_TRUE(table.InheritsFrom(TComponent::StaticClass()));
  EXPECT_FALSE(dataSet.InheritsFrom(table));
}

}  // namespace
