// The one growth the collector keeps on purpose: every right press on a button detaches the menu
// items of the press before (the verb items, the separator and the "Move To" sub-items) and makes
// new ones, and the detached items stay owned by the collector until it goes. This program
// measures what a press adds to the heap (glibc's mallinfo2) and to the collector's owned
// components, on a bar of a form with a second collector (one "Move To" target) and a table (an
// editor with verbs).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "platform/controls/menus.h"
#include "platform/designer/catalogue.h"
#include "platform/designer/designer_session.h"
#include "trovix/trovebar.h"

namespace {

struct PressedBar {
  DesignerSession Session;
  TCustomForm* Form = nullptr;
  TTrovebar* Bar = nullptr;
  TSpeedButton* Button = nullptr;

  PressedBar() {
    Form = static_cast<TCustomForm*>(Session.OpenForm().Root());
    Form->SetClientSize(640, 480);
    Session.Drop(Form, *CatalogueClass("TTable"), "Table1");
    Bar = new TTrovebar(Form);
    Bar->SetName("Trovebar1");
    auto* other = new TTrovebar(Form);
    other->SetName("Trovebar2");
    Session.Idle();
    Bar->Collect();
    if (Bar->NVCs().Count() != 1) throw std::runtime_error("the table was not collected");
    Button = Bar->NVCs()[0]->Button.get();
  }
  void RightPress() {
    Bar->BtnClick(Button, mbRight, {}, 3, 3);
    static_cast<HeadlessPopupService&>(PopupService::Current()).Close();
  }
};

PressedBar* Shared = nullptr;

void BM_RightPressGrowth(benchmark::State& state) {
  PressedBar& bar = *Shared;
  bar.RightPress();  // the first press replaces nothing; measure the steady presses after it
  const std::size_t heapBefore = mallinfo2().uordblks;
  const int ownedBefore = bar.Bar->ComponentCount();
  for (auto _ : state) bar.RightPress();
  const double presses = static_cast<double>(state.iterations());
  state.counters["bytes_per_press"] = static_cast<double>(mallinfo2().uordblks - heapBefore) / presses;
  state.counters["items_per_press"] = static_cast<double>(bar.Bar->ComponentCount() - ownedBefore) / presses;
  state.counters["menu_items"] = bar.Bar->PopupMenu().Items()->Count();
}
BENCHMARK(BM_RightPressGrowth)->Iterations(10000);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  auto bar = std::make_unique<PressedBar>();
  Shared = bar.get();
  benchmark::RunSpecifiedBenchmarks();
  Shared = nullptr;
  bar.reset();
  benchmark::Shutdown();
  return 0;
}
