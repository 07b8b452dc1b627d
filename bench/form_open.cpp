// Opening a large text form in the designer, against converting the same text to binary.
//
// The form holds 20,000 components (about 4 MB of text) as ordinary data-entry forms have them:
// panels of labels and edits, and tables with their data sources. Opening means reading the file
// into a designed form and letting the designer settle (its icon windows made); closing the form
// again is left out of the time. open_x is the time of an open as a multiple of the time of a
// conversion measured in the same run (the goal: at most 5).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/classes/form_convert.h"
#include "platform/designer/designer_session.h"
#include "platform/designer/form_files.h"

namespace {

constexpr int kComponents = 20000;
constexpr int kControlsPerPanel = 40;
constexpr int kTables = 1800;  // and as many data sources

std::string GeneratedForm() {
  std::string t;
  t.reserve(5 << 20);
  t += "object frmOrders: TfrmOrders\r\n  Left = 192\r\n  Top = 114\r\n  Width = 1200\r\n  Height = 900\r\n"
       "  Caption = 'Orders'\r\n  Color = clBtnFace\r\n  Font.Charset = DEFAULT_CHARSET\r\n"
       "  Font.Color = clWindowText\r\n  Font.Height = -11\r\n  Font.Name = 'MS Sans Serif'\r\n"
       "  Font.Style = []\r\n  OldCreateOrder = False\r\n  OnCreate = FormCreate\r\n"
       "  PixelsPerInch = 96\r\n  TextHeight = 13\r\n";
  int made = 0;
  for (int table = 0; table < kTables; ++table, made += 2) {
    const std::string n = std::to_string(table + 1);
    t += "  object tblOrders" + n +
         ": TTable\r\n    DatabaseName = 'DBDEMOS'\r\n    IndexFieldNames = 'OrderNo'\r\n"
         "    TableName = 'orders" +
         n + ".db'\r\n    Left = " + std::to_string(16 + table % 40 * 32) +
         "\r\n    Top = " + std::to_string(16 + table / 40 * 32) + "\r\n  end\r\n";
    t += "  object dsOrders" + n + ": TDataSource\r\n    DataSet = tblOrders" + n +
         "\r\n    Left = " + std::to_string(16 + table % 40 * 32) +
         "\r\n    Top = " + std::to_string(32 + table / 40 * 32) + "\r\n  end\r\n";
  }
  for (int panel = 1; made < kComponents; ++panel) {
    const std::string p = std::to_string(panel);
    t += "  object pnlGroup" + p + ": TPanel\r\n    Left = " + std::to_string(panel % 4 * 290) +
         "\r\n    Top = " + std::to_string(panel / 4 * 8) +
         "\r\n    Width = 285\r\n    Height = 420\r\n    BevelOuter = bvNone\r\n"
         "    Caption = ''\r\n    TabOrder = " +
         p + "\r\n";
    ++made;
    for (int i = 0; i < kControlsPerPanel && made < kComponents; ++i, ++made) {
      const std::string n = std::to_string(made);
      const std::string top = std::to_string(8 + i / 2 * 20);
      if (i % 2 == 0) {
        t += "    object lblField" + n + ": TLabel\r\n      Left = 8\r\n      Top = " + top +
             "\r\n      Width = 72\r\n      Height = 13\r\n      Caption = 'Field " + n +
             "'\r\n      FocusControl = edtField" + std::to_string(made + 1) + "\r\n    end\r\n";
      } else {
        t += "    object edtField" + n + ": TEdit\r\n      Left = 96\r\n      Top = " + top +
             "\r\n      Width = 121\r\n      Height = 21\r\n      TabOrder = " + std::to_string(i / 2) +
             "\r\n      Hint = 'The value of field " + n +
             "'\r\n      ParentShowHint = False\r\n      ShowHint = True\r\n"
             "      Text = ''\r\n      OnChange = edtFieldChange\r\n    end\r\n";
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

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The best of a few conversions: the yardstick the open is compared with.
double ConversionSeconds() {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::string binary = FormTextToBinary(Text());
    benchmark::DoNotOptimize(binary.data());
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
  }
  return best;
}

void BM_FormTextToBinary(benchmark::State& state) {
  for (auto _ : state) {
    std::string binary = FormTextToBinary(Text());
    benchmark::DoNotOptimize(binary.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
  state.counters["input_MB"] = static_cast<double>(Text().size()) / 1e6;
}
BENCHMARK(BM_FormTextToBinary)->Unit(benchmark::kMillisecond);

void BM_OpenFormBytes(benchmark::State& state) {
  DesignerSession session;
  const double convert = ConversionSeconds();
  double opening = 0;
  int components = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    TComponent& root = OpenFormBytes(session, Text(), FormFileOptions{}, "orders.dfm");
    session.Idle();
    opening += Seconds(std::chrono::steady_clock::now() - start);
    components = root.ComponentCount();
    state.PauseTiming();
    session.Close(&root);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
  state.counters["components"] = components;
  state.counters["open_x"] = opening / static_cast<double>(state.iterations()) / convert;
}
BENCHMARK(BM_OpenFormBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
