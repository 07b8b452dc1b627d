#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/classes/component.h"

namespace {

// A component that logs what it hears as "receiver<-subject+" (insert) or "receiver<-subject-"
// (remove), then lets a test act, then passes the notification on as the base does.
class Ear : public TComponent {
 public:
  Ear(TComponent* owner, const std::string& name, std::vector<std::string>& log) : TComponent(owner), Log(log) {
    SetName(name);
  }
  void Notification(TComponent* component, TOperation operation) override {
    Log.push_back(Name() + "<-" + component->Name() + (operation == opInsert ? "+" : "-"));
    if (OnNotify) OnNotify(component, operation);
    TComponent::Notification(component, operation);
  }
  std::vector<std::string>& Log;
  std::function<void(TComponent*, TOperation)> OnNotify;
};

// Keeps the base Notification and says so: an owner need not call it while it owns nothing.
class Quiet final : public TComponent {
 public:
  using TComponent::TComponent;

 protected:
  bool KeepsBaseNotification() const override { return IsBaseNotification<decltype(&Quiet::Notification)>; }
};

// Keeps the base Notification without saying so: always called, as every component once was.
class Plain : public TComponent {
 public:
  using TComponent::TComponent;
};

// A final class of its own that overrides: it must say it does not keep the base's.
class LoudLeaf final : public TComponent {
 public:
  LoudLeaf(TComponent* owner, std::vector<std::string>& log) : TComponent(owner), Log(log) {}
  void Notification(TComponent* component, TOperation operation) override {
    Log.push_back("leaf<-" + component->Name());
    TComponent::Notification(component, operation);
  }

 protected:
  bool KeepsBaseNotification() const override { return IsBaseNotification<decltype(&LoudLeaf::Notification)>; }

 private:
  std::vector<std::string>& Log;
};

static_assert(TComponent::IsBaseNotification<decltype(&Quiet::Notification)>);
static_assert(!TComponent::IsBaseNotification<decltype(&Ear::Notification)>);

template <class Filler>
TComponent* Fill(TComponent& owner, const std::string& prefix, int count) {
  TComponent* last = nullptr;
  for (int i = 0; i < count; ++i) {
    last = new Filler(&owner);
    last->SetName(prefix + std::to_string(i));
  }
  return last;
}

// One scenario among many plain components: ears between them, an ear deep under a plain component
// that starts owning after it was inserted, receivers that remove and insert components while the
// walk goes on. Run with Quiet fillers (left out of the walk) and with Plain fillers (called as
// before), the logs must be the same.
template <class Filler>
std::vector<std::string> Scenario() {
  std::vector<std::string> log;
  TComponent form(nullptr);
  form.SetName("Form");
  Fill<Filler>(form, "p", 50);
  auto* first = new Ear(&form, "E1", log);
  TComponent* host = Fill<Filler>(form, "q", 50);
  auto* second = new Ear(&form, "E2", log);
  Fill<Filler>(form, "r", 50);
  auto* third = new Ear(&form, "E3", log);
  Fill<Filler>(form, "s", 5);
  log.clear();

  auto insert = [&](const std::string& name) {
    auto* c = new TComponent(nullptr);
    c->SetName(name);
    form.InsertComponent(c);
    return c;
  };
  TComponent* a = insert("A");
  // The plain host starts owning: its ear hears what its owner hears, in its host's place.
  auto* deep = new Ear(host, "Deep", log);
  TComponent* b = insert("B");
  // The ear at the back takes components out before the walk reaches them: the walk goes on from
  // the place where it is, as over every component.
  bool acted = false;
  second->OnNotify = [&](TComponent* subject, TOperation operation) {
    if (acted || operation != opInsert || subject->Name() != "C") return;
    acted = true;
    delete form.FindComponent("p3");
    delete form.FindComponent("q10");
    insert("D");
  };
  insert("C");
  // An ear takes another ear out while it is told: the walk goes on without it.
  bool removed = false;
  third->OnNotify = [&](TComponent* subject, TOperation operation) {
    if (removed || operation != opRemove || subject != a) return;
    removed = true;
    delete first;
    first = nullptr;
  };
  delete a;
  // The host gives its ear away: nothing under it hears any more.
  host->RemoveComponent(deep);
  delete b;
  delete deep;
  form.RemoveComponent(second);
  delete second;
  log.push_back(form.FindComponent("e3") == third ? "found e3" : "lost e3");
  return log;
}

TEST(NotificationIndex, PlainComponentsLeftOutChangeNothingOfWhatIsHeard) {
  const std::vector<std::string> left = Scenario<Quiet>();
  const std::vector<std::string> called = Scenario<Plain>();
  EXPECT_EQ(left, called);
  const std::vector<std::string> expected = {
      // A: from the last ear to the first.
      "E3<-A+", "E2<-A+", "E1<-A+",
      // B: the ear under the plain host hears it in its host's place.
      "E3<-B+", "E2<-B+", "Deep<-B+", "E1<-B+",
      // C: E2 removes p3 and q10 (heard by every ear) and inserts D. The two removals before E2
      // move the walk's place back onto E2, which hears C a second time, as over every component.
      "E3<-C+", "E2<-C+", "E3<-p3-", "E2<-p3-", "Deep<-p3-", "E1<-p3-", "E3<-q10-", "E2<-q10-", "Deep<-q10-",
      "E1<-q10-", "E3<-D+", "E2<-D+", "Deep<-D+", "E1<-D+", "E2<-C+", "Deep<-C+", "E1<-C+",
      // A goes: E3 deletes E1 while told, which moves the walk's place back onto E3 again.
      "E3<-A-", "E3<-E1-", "E2<-E1-", "Deep<-E1-", "E3<-A-", "E2<-A-", "Deep<-A-",
      // Deep leaves the host (it hears its own removal); then nobody under the host hears B go.
      "Deep<-Deep-", "E3<-B-", "E2<-B-",
      // E2 leaves the form.
      "E3<-E2-", "E2<-E2-", "found e3"};
  EXPECT_EQ(left, expected);
}

TEST(NotificationIndex, AFinalClassThatOverridesIsAlwaysCalled) {
  std::vector<std::string> log;
  TComponent form(nullptr);
  Fill<Quiet>(form, "p", 20);
  new LoudLeaf(&form, log);
  Fill<Quiet>(form, "q", 20);
  log.clear();
  auto* c = new TComponent(nullptr);
  c->SetName("C");
  form.InsertComponent(c);
  delete c;
  EXPECT_EQ(log, (std::vector<std::string>{"leaf<-C", "leaf<-C"}));
}

// An ear for which insertions mean nothing while it is being read.
class LoadingEar : public Ear {
 public:
  using Ear::Ear;
  using TComponent::IgnoreInsertionsWhileLoading;
};

TEST(NotificationIndex, AnEarThatIgnoresInsertionsWhileLoadingHearsOnlyRemovalsThen) {
  std::vector<std::string> log;
  TComponent form(nullptr);
  form.SetName("Form");
  Fill<Quiet>(form, "p", 10);
  new Ear(&form, "E1", log);
  Fill<Quiet>(form, "q", 10);
  auto* reading = new LoadingEar(&form, "L", log);
  new Ear(reading, "Under", log);
  new Ear(&form, "E2", log);
  // Said while loading already, and before loading: either way it counts from then on.
  auto* early = new LoadingEar(&form, "M", log);
  early->IgnoreInsertionsWhileLoading();
  reading->SetComponentState(csLoading, true);
  reading->IgnoreInsertionsWhileLoading();
  early->SetComponentState(csLoading, true);
  auto subject = [&](const std::string& name) {
    auto* c = new TComponent(nullptr);
    c->SetName(name);
    return c;
  };
  struct Step {
    std::function<void()> Act;
    std::vector<std::string> Heard;
  };
  TComponent* a = subject("A");
  TComponent* b = subject("B");
  const Step steps[] = {
      {[&] { form.InsertComponent(a); }, {"E2<-A+", "E1<-A+"}},
      {[&] { form.RemoveComponent(a); }, {"M<-A-", "E2<-A-", "L<-A-", "Under<-A-", "E1<-A-"}},
      // Other states than loading do not count.
      {[&] {
         reading->SetComponentState(csReading, true);
         reading->SetComponentState(csReading, false);
         form.InsertComponent(a);
       },
       {"E2<-A+", "E1<-A+"}},
      {[&] {
         reading->Loaded();
         form.InsertComponent(b);
       },
       {"E2<-B+", "L<-B+", "Under<-B+", "E1<-B+"}},
      {[&] {
         early->Loaded();
         delete b;
       },
       {"M<-B-", "E2<-B-", "L<-B-", "Under<-B-", "E1<-B-"}},
      {[&] {
         reading->SetComponentState(csLoading, true);
         b = subject("B");
         form.InsertComponent(b);
       },
       {"M<-B+", "E2<-B+", "E1<-B+"}},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    log.clear();
    steps[i].Act();
    EXPECT_EQ(log, steps[i].Heard) << "step " << i;
  }
  delete a;
  delete b;
}

TEST(NotificationIndex, NamesAreFoundIgnoringCaseThroughRenamesAndRemovals) {
  TComponent form(nullptr);
  Fill<Quiet>(form, "Item", 200);
  TComponent* item = form.FindComponent("ITEM150");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Name(), "Item150");
  item->SetName("Renamed");
  struct Row {
    const char* Name;
    bool Found;
  };
  const Row rows[] = {{"item150", false}, {"renamed", true}, {"RENAMED", true},
                      {"Item149", true},  {"", false},       {"Item200", false}};
  for (const Row& row : rows) EXPECT_EQ(form.FindComponent(row.Name) != nullptr, row.Found) << row.Name;
  auto* other = new Quiet(&form);
  EXPECT_THROW(other->SetName("renamed"), std::exception) << "names stay unique ignoring case";
  other->SetName("Item150");
  EXPECT_EQ(form.FindComponent("item150"), other) << "a name freed by a rename is free again";
  form.RemoveComponent(item);
  EXPECT_EQ(form.FindComponent("Renamed"), nullptr);
  delete item;
  delete form.FindComponent("Item0");
  EXPECT_EQ(form.FindComponent("item0"), nullptr);
  EXPECT_EQ(form.FindComponent("Item1"), form.Components(0));
}

}  // namespace
