// A collection pass of each of the four collectors of a designed form, at 1,000 and at 10,000
// components, half of them non-visual (and so collected), the other half controls on the form.
// The collectors share the non-visual components a quarter each, so every pass meets names
// held elsewhere as well as its own. A pass should cost the same per component at both sizes: at
// the end the program prints the ratio of the two (the goal: 1.5 or less).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/designer/designer_session.h"
#include "platform/system/win_api.h"
#include "trovix/trovebar.h"

namespace {

constexpr int CollectorCount = 4;

struct CrowdedForm {
  DesignerSession Session;
  TCustomForm* Form = nullptr;
  std::vector<TTrovebar*> Bars;

  explicit CrowdedForm(int componentCount) {
    Form = static_cast<TCustomForm*>(Session.OpenForm().Root());
    Form->SetClientSize(1200, 800);
    const char* nonVisual[] = {"TTimer", "TTable", "TDataSource", "TMainMenu", "TOpenDialog"};
    const char* visual[] = {"TButton", "TPanel", "TEdit", "TLabel"};
    std::vector<TComponent*> collectable;
    for (int i = 0; i < componentCount; ++i) {
      const bool control = i % 2 == 1;
      const char* name = control ? visual[(i / 2) % 4] : nonVisual[(i / 2) % 5];
      const TClassInfo* cls = FindClass(name);
      if (!cls || !cls->Create) throw std::runtime_error(std::string("no class ") + name);
      TComponent* c = cls->Create(Form);
      c->SetName(std::string(name + 1) + std::to_string(i + 1));
      if (control) static_cast<TControl*>(c)->SetParent(Form);
      else collectable.push_back(c);
    }
    // Collectors made after the components heard of no insertion, so nothing waits in the queue.
    for (int b = 0; b < CollectorCount; ++b) {
      auto* bar = new TTrovebar(Form);
      bar->SetName("Trovebar" + std::to_string(b + 1));
      Bars.push_back(bar);
    }
    const std::size_t quarter = (collectable.size() + CollectorCount - 1) / CollectorCount;
    for (std::size_t i = 0; i < collectable.size(); ++i)
      Bars[i / quarter]->AddComponent(collectable[i]->Name(), collectable[i]->Name(), collectable[i]->ClassName());
    // First passes: foreign names, components resolved, pictures loaded.
    Pass();
    std::size_t held = 0;
    for (TTrovebar* bar : Bars) held += static_cast<std::size_t>(bar->NVCs().Count());
    if (held != collectable.size()) throw std::runtime_error("the collectors do not hold every component once");
  }
  void Pass() {
    for (TTrovebar* bar : Bars) bar->Collect();
  }
};

// Made before the runs and destroyed after them, before the platform's own statics go.
std::map<int, std::unique_ptr<CrowdedForm>>* Forms = nullptr;

void BM_CollectionPass(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CrowdedForm& form = *Forms->at(count);
  for (auto _ : state) form.Pass();
  // Seconds per component, for the comparison of the two sizes.
  state.counters["per_component"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["form_windows"] = static_cast<double>(WindowSystem::Current().ChildrenOf(form.Form->Handle()).size());
}
BENCHMARK(BM_CollectionPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The pass's closing steps alone (refresh, icons off the form, tab strip), which every pass runs
// whatever changed: they must grow linearly on their own.
void BM_PassClosingSteps(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CrowdedForm& form = *Forms->at(count);
  for (auto _ : state) {
    for (TTrovebar* bar : form.Bars) {
      bar->ComponentRefUpd();
      bar->ShowComponents(false);
      bar->UpdateTabList();
    }
  }
  state.counters["per_component"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PassClosingSteps)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
      const double perComponent = run.GetAdjustedRealTime() / static_cast<double>(ArgOf(run));
      const bool pass = run.benchmark_name().rfind("BM_CollectionPass/", 0) == 0;
      if (pass && ArgOf(run) == 1000) small = perComponent;
      if (pass && ArgOf(run) == 10000) large = perComponent;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (small > 0 && large > 0)
      std::printf("time per component, 10,000 / 1,000: %.2f (goal: at most 1.5)\n", large / small);
  }

 private:
  static long ArgOf(const Run& run) {
    const std::string name = run.benchmark_name();
    return std::stol(name.substr(name.find('/') + 1));
  }
  double small = 0;
  double large = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::map<int, std::unique_ptr<CrowdedForm>> forms;
  Forms = &forms;
  RatioReporter reporter;
  // One session at a time: each size gets its form when its run comes.
  for (int count : {1000, 10000}) {
    forms.clear();
    forms[count] = std::make_unique<CrowdedForm>(count);
    benchmark::RunSpecifiedBenchmarks(&reporter, "/" + std::to_string(count) + "$");
  }
  forms.clear();
  Forms = nullptr;
  benchmark::Shutdown();
  return 0;
}
