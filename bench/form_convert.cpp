// Converting a large generated form between the text and binary formats, both ways.
//
// The form has 20,000 components (about 4.3 MB of text) with the usual mix: plain properties,
// sets, identifiers, strings with and without #n characters, string lists, collections, floats
// and binary data. Throughput is the size of the converted input per second; peak_x is the
// most memory held at once during one conversion, as a multiple of the input's size.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/classes/form_convert.h"

namespace {

std::atomic<std::size_t> gLive{0};
std::atomic<std::size_t> gPeak{0};

void Count(void* p) {
  std::size_t live = gLive += malloc_usable_size(p);
  std::size_t peak = gPeak.load(std::memory_order_relaxed);
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
}

}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  Count(p);
  return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
// The replacement new above takes its memory from malloc, so free is the matching release.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
  if (!p) return;
  gLive -= malloc_usable_size(p);
  std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int kComponents = 20000;

std::string GeneratedForm() {
  std::string t;
  t.reserve(5 << 20);
  t += "object frmLarge: TfrmLarge\r\n  Left = 0\r\n  Top = 0\r\n  Caption = 'Large form'\r\n"
       "  ClientHeight = 2000\r\n  ClientWidth = 3000\r\n  Font.Name = 'Tahoma'\r\n  Font.Style = []\r\n";
  int made = 0;
  for (int panel = 0; made < kComponents; ++panel) {
    std::string p = std::to_string(panel);
    t += "  object pnl" + p + ": TPanel\r\n    Left = " + std::to_string(panel * 8) +
         "\r\n    Top = 16\r\n    Width = 300\r\n    Height = 200\r\n    BevelOuter = bvNone\r\n"
         "    Caption = ''\r\n    TabOrder = " +
         p + "\r\n";
    ++made;
    for (int i = 0; i < 99 && made < kComponents; ++i, ++made) {
      std::string n = std::to_string(made);
      switch (made % 5) {
        case 0:
          t += "    object btn" + n + ": TButton\r\n      Left = " + std::to_string(i * 3) +
               "\r\n      Top = " + std::to_string(i * 7 % 500) +
               "\r\n      Width = 75\r\n"
               "      Anchors = [akLeft, akTop, akRight]\r\n      Caption = 'Button " +
               n + "'\r\n      TabOrder = " + std::to_string(i) + "\r\n      OnClick = btn" + n +
               "Click\r\n    end\r\n";
          break;
        case 1:
          t += "    object lbl" + n + ": TLabel\r\n      Left = 8\r\n      Top = " + std::to_string(i * 13) +
               "\r\n      Width = 120\r\n      Height = 13\r\n      Caption = 'Caf'#233' cr'#232'me #" + n +
               "'\r\n      Font.Color = clWindowText\r\n"
               "    end\r\n";
          break;
        case 2:
          t += "    object mem" + n +
               ": TMemo\r\n      Left = 8\r\n      Top = 8\r\n      Width = 200\r\n"
               "      Height = 89\r\n      Lines.Strings = (\r\n        'First line of memo " +
               n + "'\r\n        'Second line')\r\n    end\r\n";
          break;
        case 3:
          t += "    object sb" + n +
               ": TStatusBar\r\n      Top = 181\r\n      Panels = <\r\n        item\r\n"
               "          Width = 50\r\n        end\r\n        item\r\n          Text = 'Ready'\r\n"
               "          Width = 120\r\n        end>\r\n      Zoom = 1.500000000000000000\r\n    end\r\n";
          break;
        default:
          t += "    object img" + n +
               ": TImage\r\n      Left = 4\r\n      Top = 4\r\n"
               "      Picture.Data = {\r\n"
               "        07544269746D61707E000000424D7E000000000000003E000000280000001000\r\n"
               "        0000100000000100010000000000400000000000000000000000020000000000}\r\n"
               "    end\r\n";
          break;
      }
    }
    t += "  end\r\n";
  }
  t += "end\r\n";
  return t;
}

const std::string& Text() {
  static const std::string text = GeneratedForm();
  return text;
}

const std::string& Binary() {
  static const std::string binary = FormTextToBinary(Text());
  return binary;
}

template <class F>
void Run(benchmark::State& state, const std::string& input, F convert) {
  std::size_t outputSize = 0;
  double peakRatio = 0;
  for (auto _ : state) {
    std::size_t before = gLive.load();
    gPeak = before;
    std::string out = convert(input);
    peakRatio = static_cast<double>(gPeak.load() - before) / static_cast<double>(input.size());
    outputSize = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
  state.counters["input_MB"] = static_cast<double>(input.size()) / 1e6;
  state.counters["output_MB"] = static_cast<double>(outputSize) / 1e6;
  state.counters["peak_x"] = peakRatio;
}

void BM_FormTextToBinary(benchmark::State& state) {
  Run(state, Text(), [](const std::string& s) { return FormTextToBinary(s); });
}
BENCHMARK(BM_FormTextToBinary)->Unit(benchmark::kMillisecond);

void BM_FormBinaryToText(benchmark::State& state) {
  Run(state, Binary(), [](const std::string& s) { return FormBinaryToText(s); });
}
BENCHMARK(BM_FormBinaryToText)->Unit(benchmark::kMillisecond);

void BM_FormBinaryToTree(benchmark::State& state) {
  std::size_t objects = 0;
  for (auto _ : state) {
    TFormObject root = ReadFormFile(Binary());
    objects = root.Children.size();
    benchmark::DoNotOptimize(objects);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Binary().size()));
}
BENCHMARK(BM_FormBinaryToTree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
