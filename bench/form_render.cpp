// Rendering the largest real form of the corpus against opening it.
//
// Opening reads the file into a designed form (unknown classes as stand-ins) and lets the designer
// settle; rendering paints the designer's view of the open form and encodes it as a PNG file in
// memory. render_x is the time of a render as a multiple of the time of an open measured in the
// same run (the goal: at most 3). Without the corpus the benchmarks say so and measure nothing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/designer/designer_session.h"
#include "platform/designer/form_files.h"
#include "render/cairo_device.h"
#include "render/form_renderer.h"

namespace {

namespace fs = std::filesystem;

// The largest form file of the corpus, read once.
const std::string& LargestForm() {
  static const std::string bytes = [] {
    fs::path largest;
    std::uintmax_t size = 0;
    std::error_code ec;
    if (fs::is_directory(TROVIX_CORPUS_DIR, ec))
      for (const auto& entry : fs::recursive_directory_iterator(TROVIX_CORPUS_DIR, ec)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".dfm" && ext != ".lfm")) continue;
        if (entry.file_size() > size) {
          size = entry.file_size();
          largest = entry.path();
        }
      }
    if (largest.empty()) return std::string();
    std::ifstream in(largest, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }();
  return bytes;
}

FormFileOptions Options() {
  FormFileOptions options;
  options.UnknownClassesAsStandIns = true;
  return options;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The best of a few opens: the yardstick the render is compared with.
double OpeningSeconds(DesignerSession& session) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    TComponent& root = OpenFormBytes(session, LargestForm(), Options(), "largest");
    session.Idle();
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
    session.Close(&root);
  }
  return best;
}

void BM_OpenLargestForm(benchmark::State& state) {
  if (LargestForm().empty()) {
    state.SkipWithError("the corpus is not there");
    return;
  }
  DesignerSession session;
  for (auto _ : state) {
    TComponent& root = OpenFormBytes(session, LargestForm(), Options(), "largest");
    session.Idle();
    state.PauseTiming();
    session.Close(&root);
    state.ResumeTiming();
  }
  state.counters["input_MB"] = static_cast<double>(LargestForm().size()) / 1e6;
}
BENCHMARK(BM_OpenLargestForm)->Unit(benchmark::kMillisecond);

void BM_RenderLargestForm(benchmark::State& state) {
  if (LargestForm().empty()) {
    state.SkipWithError("the corpus is not there");
    return;
  }
  DesignerSession session;
  const double opening = OpeningSeconds(session);
  TComponent& root = OpenFormBytes(session, LargestForm(), Options(), "largest");
  session.Idle();
  auto* form = dynamic_cast<TWinControl*>(&root);
  if (!form) {
    state.SkipWithError("the largest form is no form");
    return;
  }
  double rendering = 0;
  std::size_t bytes = 0;
  {
    FormRenderer renderer(*form, &session.DesignerOf(form)->Icons());
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      renderer.PaintAll();
      const std::string png = renderer.Device().EncodePng();
      rendering += Seconds(std::chrono::steady_clock::now() - start);
      bytes = png.size();
      benchmark::DoNotOptimize(png.data());
    }
  }
  session.Close(&root);
  state.counters["png_kB"] = static_cast<double>(bytes) / 1e3;
  state.counters["render_x"] = rendering / static_cast<double>(state.iterations()) / opening;
}
BENCHMARK(BM_RenderLargestForm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReleaseRenderingState();
  return 0;
}
