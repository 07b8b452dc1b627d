#pragma once
// A long random design session over one form with three collectors, driven the way a developer
// would drive it (palette drops, deletes, renames, selections, resizes, property changes, mouse
// moves, right presses with menu commands, tab picks, saving and reopening, time passing), and
// the promises the collectors make, checked after every step.
//
// Everything random comes from the seed, so a seed and a step count replay a session exactly.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/forms.h"
#include "platform/designer/designer_session.h"
#include "platform/system/platform_context.h"
#include "trovix/trovebar.h"

class SoakSession {
 public:
  explicit SoakSession(std::uint32_t seed);
  ~SoakSession();
  SoakSession(const SoakSession&) = delete;
  SoakSession& operator=(const SoakSession&) = delete;

  // Runs one random step and checks the promises after it; returns what it did.
  std::string Step();
  // The promises broken after the last step, each as a sentence; empty when all hold.
  const std::vector<std::string>& Violations() const { return FViolations; }
  // The collectors' sides, auto-hide states, places and record counts, in one line.
  std::string State() const;
  // The last steps, oldest first, for a failure report.
  const std::deque<std::string>& RecentSteps() const { return FRecent; }

 private:
  struct RecordKey {
    std::string Name, Title, ClassName;
    bool operator==(const RecordKey&) const = default;
  };
  // Per collector, by its name.
  using Records = std::map<std::string, std::vector<RecordKey>>;

  std::uint32_t Next();
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

  std::vector<TTrovebar*> Collectors() const;
  std::vector<TComponent*> Components() const;
  TFormDesignerImpl& Designer() const;
  std::string FreshName(const std::string& stem);

  std::string DropComponent();
  std::string DropCollector();
  std::string DeleteComponent(bool collector);
  std::string RenameComponent();
  std::string SelectSomething();
  std::string ResizeForm();
  std::string ChangeSide();
  std::string ChangeAutoHide();
  std::string ChangeLook();
  std::string MoveMouse();
  std::string LeftPress();
  std::string RightPressWithCommand();
  std::string PickTab();
  std::string PassTime();
  std::string SaveAndReopen();

  Records RecordsOf(TComponent& root) const;
  static std::string Describe(const Records& records);
  void Check(bool refreshed);
  void Violation(std::string what) { FViolations.push_back(std::move(what)); }

  PlatformContext FContext;  // made first and gone last: every session starts clean
  std::uint64_t FState;
  std::unique_ptr<DesignerSession> FSession;
  TCustomForm* FForm = nullptr;
  int FBaseGdiObjects = 0;
  int FNameCounter = 0;
  std::vector<std::string> FViolations;
  std::deque<std::string> FRecent;
};

// Runs a seeded session of that many steps. Returns an empty string when every promise held,
// else the seed, the step, the broken promises and the steps that led there.
std::string RunSoak(std::uint32_t seed, int steps);
