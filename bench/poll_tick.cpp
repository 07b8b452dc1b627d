// One poll tick of a top bar at rest with 1,000 collected components, every one showing its
// palette picture, against a plain loop that does per record only the comparisons a tick at rest
// cannot avoid: the record's name with its component's, the caption with the title and the
// button's four bounds with their places on the grid. The two run in the same program; at the end
// it prints how many times the baseline a tick costs (the goal: 3 or less).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/designer/designer_session.h"
#include "platform/system/win_api.h"
#include "trovix/trovebar.h"

namespace {

constexpr int RecordCount = 1000;

// A designed form with one collector at the top that holds RecordCount components.
struct RestingBar {
  DesignerSession Session;
  TCustomForm* Form = nullptr;
  TTrovebar* Bar = nullptr;

  RestingBar() {
    TFormDesignerImpl& designer = Session.OpenForm();
    Form = static_cast<TCustomForm*>(designer.Root());
    Form->SetClientSize(1200, 800);
    const char* classes[] = {"TTimer", "TTable", "TDataSource", "TMainMenu", "TOpenDialog"};
    for (int i = 0; i < RecordCount; ++i) {
      const TClassInfo* cls = FindClass(classes[i % 5]);
      if (!cls || !cls->Create) throw std::runtime_error(std::string("no class ") + classes[i % 5]);
      TComponent* c = cls->Create(Form);
      c->SetName(std::string(classes[i % 5] + 1) + std::to_string(i + 1));
    }
    Bar = new TTrovebar(Form);
    Bar->SetName("Trovebar1");
    Bar->Collect();
    // The drops asked for passes; let them run, then bring the bar to rest.
    Session.Idle();
    WindowSystem::Current().SetCursorPos({10000, 10000});
    Tick();
    Tick();
    for (const auto& record : Bar->NVCs())
      if (record->Button->Glyph()->Handle() == 0) throw std::runtime_error("a record without its picture");
    if (Bar->NVCs().Count() != RecordCount) throw std::runtime_error("not every component collected");
  }
  void Tick() { Bar->Perform(WM_TIMER, 1, 0); }
};

// Made in main and destroyed there, before the platform's own statics go.
RestingBar* Rest = nullptr;
RestingBar& Shared() { return *Rest; }

void BM_PollTickAtRest(benchmark::State& state) {
  RestingBar& rest = Shared();
  const std::uint64_t loads = LoadBitmapCallCount();
  const TRect place = rest.Bar->BoundsRect();
  for (auto _ : state) rest.Tick();
  if (LoadBitmapCallCount() != loads || rest.Bar->BoundsRect() != place)
    state.SkipWithError("a tick at rest changed something");
  state.SetItemsProcessed(state.iterations() * RecordCount);
}
BENCHMARK(BM_PollTickAtRest);

void BM_PlainPerRecordLoop(benchmark::State& state) {
  RestingBar& rest = Shared();
  const int clientWidth = rest.Form->ClientWidth();
  const int width = rest.Bar->ButtonWidth();
  const int height = rest.Bar->ButtonHeight();
  for (auto _ : state) {
    int differences = 0;
    int left = 2, top = 2;
    for (const auto& record : rest.Bar->NVCs()) {
      const TSpeedButton& button = *record->Button;
      differences += record->Name != record->Component->Name();
      differences += button.Caption() != record->Title;
      differences += button.Left() != left;
      differences += button.Top() != top;
      differences += button.Width() != width;
      differences += button.Height() != height;
      left += width;
      if (clientWidth < left + width) {
        left = 2;
        top += height;
      }
    }
    benchmark::DoNotOptimize(differences);
    if (differences != 0) state.SkipWithError("the baseline saw a bar that is not at rest");
  }
  state.SetItemsProcessed(state.iterations() * RecordCount);
}
BENCHMARK(BM_PlainPerRecordLoop);

// Prints the ratio of the two once both have run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
      const double perIteration = run.GetAdjustedRealTime();
      if (run.benchmark_name() == "BM_PollTickAtRest") tick = perIteration;
      if (run.benchmark_name() == "BM_PlainPerRecordLoop") baseline = perIteration;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (tick > 0 && baseline > 0)
      std::printf("poll tick at rest / plain loop: %.2f (goal: at most 3)\n", tick / baseline);
  }

 private:
  double tick = 0;
  double baseline = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  auto rest = std::make_unique<RestingBar>();
  Rest = rest.get();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  Rest = nullptr;
  rest.reset();
  benchmark::Shutdown();
  return 0;
}
