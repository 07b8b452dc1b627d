#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/exceptions.h"
#include "platform/system/platform_context.h"
#include "platform/system/window_system.h"

namespace {

// A component named after its label that writes every notification it receives into a shared log
// as "receiver<-subject+@place" (insert) or "receiver<-subject-@place" (remove), place being the
// subject's position in its owner's list. A component hears nothing about itself once its own
// destructor has run (its overrides are gone by then).
class Sink : public TComponent {
 public:
  Sink(TComponent* owner, std::string label, std::vector<std::string>& log)
      : TComponent(owner), Label(std::move(label)), Log(log) {
    SetName(Label);
  }
  ~Sink() override {
    if (OnDestroy) OnDestroy(*this);
  }
  void Notification(TComponent* component, TOperation operation) override {
    Log.push_back(Label + "<-" + component->Name() + (operation == opInsert ? "+" : "-") + "@" +
                  std::to_string(component->ComponentIndex()));
    if (OnNotify) OnNotify(component, operation);
    TComponent::Notification(component, operation);
  }
  std::string Label;
  std::vector<std::string>& Log;
  std::function<void(TComponent*, TOperation)> OnNotify;
  std::function<void(Sink&)> OnDestroy;
};

TEST(Notification, TheOwnerHearsFirstThenItsComponentsFromLastToFirst) {
  std::vector<std::string> log;
  Sink owner(nullptr, "O", log);
  auto* a = new Sink(&owner, "A", log);
  auto* b = new Sink(&owner, "B", log);
  log.clear();
  auto* c = new TComponent(nullptr);
  c->SetName("C");
  owner.InsertComponent(c);
  EXPECT_EQ(log, (std::vector<std::string>{"O<-C+@2", "B<-C+@2", "A<-C+@2"}))
      << "an inserted component already stands in the owner's list";
  log.clear();
  owner.RemoveComponent(c);
  EXPECT_EQ(log, (std::vector<std::string>{"O<-C-@2", "B<-C-@2", "A<-C-@2"}))
      << "a removed component still stands in the list while everyone hears of it";
  EXPECT_EQ(c->Owner(), nullptr);
  EXPECT_EQ(owner.ComponentCount(), 2);
  delete c;
  EXPECT_EQ(owner.Components(0), a);
  EXPECT_EQ(owner.Components(1), b);
}

TEST(Notification, TheWalkSurvivesComponentsLeavingTheListDuringIt) {
  std::vector<std::string> log;
  Sink owner(nullptr, "O", log);
  new Sink(&owner, "A", log);
  new Sink(&owner, "B", log);
  auto* c = new Sink(&owner, "C", log);
  auto* d = new Sink(&owner, "D", log);
  // D, hearing of X, destroys C, which has not heard of X yet. The walk goes on from its place,
  // kept inside the shorter list: D stands there now and hears again, then B and A.
  d->OnNotify = [&](TComponent* subject, TOperation op) {
    if (op == opInsert && c) delete std::exchange(c, nullptr);
  };
  log.clear();
  auto* x = new TComponent(nullptr);
  x->SetName("X");
  owner.InsertComponent(x);
  EXPECT_EQ(log, (std::vector<std::string>{"O<-X+@4", "D<-X+@4", "O<-C-@2", "D<-C-@2", "B<-C-@2", "A<-C-@2", "D<-X+@3",
                                           "B<-X+@3", "A<-X+@3"}));
  EXPECT_EQ(owner.ComponentCount(), 4);
}

TEST(Destruction, OwnedComponentsGoFromLastToFirstAllMarkedDestroyingFirst) {
  std::vector<std::string> log;
  std::vector<std::string> order;
  auto* owner = new Sink(nullptr, "O", log);
  std::vector<Sink*> alive;
  for (const char* label : {"A", "B", "C"}) alive.push_back(new Sink(owner, label, log));
  alive.push_back(new Sink(alive[0], "A1", log));
  for (Sink* s : alive) {
    s->OnDestroy = [&](Sink& self) {
      std::erase(alive, &self);
      bool allMarked = self.InState(csDestroying);
      for (Sink* other : alive) allMarked = allMarked && other->InState(csDestroying);
      order.push_back(self.Label + (allMarked ? "" : " before all were marked"));
    };
  }
  log.clear();
  delete owner;
  EXPECT_EQ(order, (std::vector<std::string>{"C", "B", "A", "A1"}));
  EXPECT_TRUE(log.empty()) << "components destroyed by their owner leave quietly: " << log.front();
}

TEST(Destruction, AComponentDestroyedByAnyoneElseLeavesItsOwnerWithTheRemovalNotice) {
  std::vector<std::string> log;
  Sink owner(nullptr, "O", log);
  auto* a = new Sink(&owner, "A", log);
  auto* b = new Sink(&owner, "B", log);
  b->SetName("B");
  log.clear();
  bool destroyingWhileDerivedRuns = true;
  b->OnDestroy = [&](Sink& self) { destroyingWhileDerivedRuns = self.InState(csDestroying); };
  delete b;
  EXPECT_FALSE(destroyingWhileDerivedRuns) << "only a destroying owner marks its components in advance";
  EXPECT_EQ(log, (std::vector<std::string>{"O<-B-@1", "A<-B-@1"}));
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), a);
  EXPECT_EQ(owner.FindComponent("B"), nullptr);
}

TEST(Destruction, AThrowingReceiverNeitherEscapesADestructorNorKeepsTheComponentListed) {
  std::vector<std::string> log;
  std::vector<std::string> caught;
  PlatformContext context;
  WindowSystem::Current().SetExceptionHandler([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      caught.push_back(x.what());
    }
  });
  Sink owner(nullptr, "O", log);
  auto* a = new Sink(&owner, "A", log);
  a->OnNotify = [](TComponent*, TOperation op) {
    if (op == opRemove) throw std::runtime_error("refused");
  };
  auto* b = new Sink(&owner, "B", log);
  delete b;
  EXPECT_EQ(caught, (std::vector<std::string>{"refused"}));
  EXPECT_EQ(owner.ComponentCount(), 1);
  a->OnNotify = nullptr;
}

TEST(Names, ValidUniqueIgnoringCaseAndAFailedRenameChangesNothing) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName("Table1");
  b->SetName("Query1");
  struct Case {
    const char* Name;
    bool Accepted;
    const char* Message;  // when refused
  };
  const Case cases[] = {
      {"TABLE1", false, "A component named TABLE1 already exists"},
      {"1Query", false, "'1Query' is not a valid component name"},
      {"Query 2", false, "'Query 2' is not a valid component name"},
      {"Qu\xE9ry", false, "'Qu\xE9ry' is not a valid component name"},  // not UTF-8
      {"A\u2260b", false, "'A\u2260b' is not a valid component name"},  // a symbol, not a letter
      {"Transfer\u00EAncia", true, ""},
      {"\u4E2D\u6587_2", true, ""},
      {"QUERY1", true, ""},
      {"_query_2", true, ""},
      {"", true, ""},
  };
  for (const Case& k : cases) {
    std::string before = b->Name();
    if (k.Accepted) {
      EXPECT_NO_THROW(b->SetName(k.Name)) << k.Name;
      EXPECT_EQ(b->Name(), k.Name);
    } else {
      try {
        b->SetName(k.Name);
        ADD_FAILURE() << "accepted " << k.Name;
      } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), k.Message);
      }
      EXPECT_EQ(b->Name(), before) << k.Name;
    }
  }
}

TEST(Names, InsertingAComponentWhoseNameTheOwnerHoldsIsRefused) {
  TComponent owner(nullptr), other(nullptr);
  (new TComponent(&owner))->SetName("Table1");
  auto* moved = new TComponent(&other);
  moved->SetName("table1");
  EXPECT_THROW(owner.InsertComponent(moved), EComponentError);
  EXPECT_EQ(moved->Owner(), &other);
  EXPECT_EQ(owner.ComponentCount(), 1);
}

TEST(Names, FindComponentIgnoresCase) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  a->SetName("DataSource1");
  new TComponent(&owner);  // unnamed
  struct Case {
    const char* Asked;
    TComponent* Expected;
  };
  const Case cases[] = {
      {"DataSource1", a}, {"datasource1", a}, {"DATASOURCE1", a}, {"DataSource", nullptr}, {"", nullptr}};
  for (const Case& k : cases) EXPECT_EQ(owner.FindComponent(k.Asked), k.Expected) << k.Asked;
}

TEST(State, DesigningPassesToOwnedComponentsAndTheIndexErrorNamesTheIndex) {
  TComponent owner(nullptr);
  owner.SetDesigning(true);
  auto* a = new TComponent(&owner);
  EXPECT_TRUE(a->InState(csDesigning)) << "a component inserted into a designed owner is designed";
  EXPECT_EQ(a->ComponentState(), (TComponentState{csDesigning}));
  owner.SetDesignInfo(static_cast<std::int32_t>(0x00500028));
  EXPECT_EQ(owner.DesignInfo(), 0x00500028);
  try {
    owner.Components(1);
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (1)");
  }
}

}  // namespace
