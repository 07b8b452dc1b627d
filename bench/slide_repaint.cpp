// The cost of a repaint during a slide against a full repaint of the same form: a 1024 by 768
// form with 30 controls and a collector holding 10 components. A slide step moves the bar and
// repaints the bar's window and the form, as the slide does; only the bar and the strip it
// uncovered are painted, which must cost no more than a quarter of a full repaint.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/controls/dialogs.h"
#include "platform/controls/menus.h"
#include "platform/designer/designer_session.h"
#include "platform/system/platform_context.h"
#include "registration/package_glue.h"
#include "render/form_renderer.h"
#include "trovix/trovebar.h"

namespace {

struct BenchForm {
  BenchForm() {
    Session = std::make_unique<DesignerSession>();
    trovix_package::LoadPackage();
    Designer = &Session->OpenForm("TForm1", "Form1");
    Form = static_cast<TCustomForm*>(Designer->Root());
    Form->SetClientSize(1024, 768);
    const char* controls[] = {"TButton", "TEdit", "TLabel", "TPanel", "TCheckBox", "TComboBox"};
    for (int i = 0; i < 30; ++i) {
      auto* c = static_cast<TControl*>(Drop(controls[i % 6]));
      c->SetBounds(20 + (i % 5) * 200, 120 + (i / 5) * 60, 160, 25);
    }
    const char* components[] = {"TTable",    "TQuery",     "TDataSource", "TTimer",      "TImageList",
                                "TMainMenu", "TPopupMenu", "TOpenDialog", "TSaveDialog", "TTable"};
    for (const char* c : components) Drop(c);
    Bar = static_cast<TTrovebar*>(Drop("TTrovebar"));
    Designer->SelectComponent(nullptr);
    WindowSystem::Current().SetCursorPos(Form->ClientToScreen({500, 700}));
    Session->Wait(600);
    Renderer = std::make_unique<FormRenderer>(*Form, &Session->DesignerOf(Form)->Icons());
    Renderer->PaintAll();
  }
  ~BenchForm() {
    Renderer.reset();
    for (TComponent* root : Session->Roots()) Session->Close(root);
    trovix_package::UnloadPackage();
  }
  TComponent* Drop(const char* cls) { return Session->Drop(Form, *Session->FindPaletteClass(cls)); }

  PlatformContext Context;  // made first and gone last
  std::unique_ptr<DesignerSession> Session;
  TFormDesignerImpl* Designer = nullptr;
  TCustomForm* Form = nullptr;
  TTrovebar* Bar = nullptr;
  std::unique_ptr<FormRenderer> Renderer;
};

BenchForm& Shared() {
  static BenchForm form;
  return form;
}

void BM_FullRepaint(benchmark::State& state) {
  BenchForm& f = Shared();
  for (auto _ : state) f.Renderer->PaintAll();
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

void BM_SlideStepRepaint(benchmark::State& state) {
  BenchForm& f = Shared();
  const int hidden = f.Bar->HiddenBarWidth() - f.Bar->Height();
  int top = hidden;
  int step = 4;
  for (auto _ : state) {
    top += step;
    if (top >= 0 || top <= hidden) step = -step;
    f.Bar->SetTop(top);
    f.Renderer->PaintWindow(f.Bar->Handle());
    f.Renderer->PaintWindow(f.Form->Handle());
  }
}
BENCHMARK(BM_SlideStepRepaint)->Unit(benchmark::kMicrosecond);

// Keeps the time per iteration of every run, so that the two can be compared at the end.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        Times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> Times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto full = reporter.Times.find("BM_FullRepaint");
  auto slide = reporter.Times.find("BM_SlideStepRepaint");
  if (full == reporter.Times.end() || slide == reporter.Times.end()) return 0;  // a filtered run
  double ratio = slide->second / full->second;
  std::printf("slide step / full repaint: %.3f (at most 0.25)\n", ratio);
#ifdef NDEBUG
  return ratio <= 0.25 ? 0 : 1;
#else
  // Unoptimised, the window-tree walks weigh far more than the painting; only an optimised
  // build's times say anything.
  if (ratio > 0.25) std::printf("(not held against an unoptimised build)\n");
  return 0;
#endif
}
