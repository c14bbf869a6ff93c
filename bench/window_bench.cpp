// What the window costs beside the strip itself, without opening it: a
// key's own step, the facts and a page's picture that its worker makes off
// the key path, and the bytes a step its own buffers hold.
//
//   build/bench/window_bench
//
// KeyStep: one key of the table, its rebuild and hand-over to the viewer,
// as the window does it. Facts: the facts and pages the worker makes for
// the Facts section. PagePicture: the picture of an A4 page at the pages
// view's resolution. Counters: bytes per step of the strip (its normals
// held by the viewer), the viewer's data, and its GL buffers once uploaded.
// What the running window costs under Xvfb, the GL driver and the panel
// included, is printed by its test: ctest --test-dir build -R window_ -V,
// or build/tests/window_xvfb_test latency|memory 1e6 under Xvfb.
#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <streambuf>

#include "FactsWorker.h"
#include "PagePicture.h"
#include "Pi.h"
#include "Window.h"
#include "upload_plan.h"

namespace {

// The cut angle at which the default cone needs about `steps` steps.
double AngleForSteps(double steps)
{
  const double r1 = 3, r2 = 1.5, h = 5, cir_res = 100;
  const double theta_top = (steps - 2 * cir_res) * 2 * kPi / cir_res;
  return std::atan(h * std::log(r2 / r1) / (r2 - r1) / theta_top);
}

double Angle(int64_t steps)
{
  return steps == 0 ? kPi / 4 : AngleForSteps(static_cast<double>(steps)) * (1 + 1e-4);
}

template <class Matrix> double Bytes(const Matrix& M)
{
  return static_cast<double>(sizeof(typename Matrix::Scalar) * static_cast<size_t>(M.size()));
}

void KeyStep(benchmark::State& state)
{
  auto window = std::make_unique<Window>();
  window->design.strip.cut_angle = Angle(state.range(0));
  Settle(*window, true);
  int n = 0;
  for (auto _ : state) {
    // Up and down again: the strip keeps its size, as most keys keep it.
    key_down(*window, '1', n++ % 2);
    benchmark::DoNotOptimize(window->viewer.data.V.data());
  }
  const Strip& strip = *window->strip;
  const double steps = static_cast<double>(strip.V.rows() / 2);
  const meshview::ViewerData& data = window->viewer.data;
  state.counters["steps"] = steps;
  state.counters["strip_bytes_per_step"] =
      (Bytes(strip.V) + Bytes(strip.F) + Bytes(strip.P) + Bytes(strip.Vuv) + Bytes(strip.N) +
       4.0 * static_cast<double>(strip.outline.size())) /
      steps;
  state.counters["viewer_bytes_per_step"] = static_cast<double>(data.bytes_held()) / steps;
  state.counters["gl_bytes_per_step"] = static_cast<double>(meshview::gl_buffer_bytes(data)) / steps;
}

void Facts(benchmark::State& state)
{
  Design design;
  design.strip.cut_angle = Angle(state.range(0));
  FactsRequest request;
  request.design = design;
  request.strip = std::make_shared<const Strip>(MakeStrip(design));
  for (auto _ : state) {
    FactsAnswer answer = AnswerFacts(request);
    benchmark::DoNotOptimize(answer.facts.get());
  }
  state.counters["steps"] = static_cast<double>(request.strip->V.rows() / 2);
}

void PagePicture(benchmark::State& state)
{
  Design design;
  design.path = "cone.pdf";
  FactsRequest request;
  request.design = design;
  request.strip = std::make_shared<const Strip>(MakeStrip(design));
  request.keep_pages = true;
  request.facts = AnswerFacts(request).facts;
  request.page = 0;
  for (auto _ : state) {
    FactsAnswer answer = AnswerFacts(request);
    benchmark::DoNotOptimize(answer.picture.get());
  }
  state.counters["pixels_per_mm"] = PagePictureScale(210, 297);
}

const int64_t kSizes[] = {0, 10000, 100000, 1000000}; // 0: the default cone

BENCHMARK(KeyStep)
    ->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2], kSizes[3]}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Facts)->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2]}})->Unit(benchmark::kMillisecond);
BENCHMARK(PagePicture)->Unit(benchmark::kMillisecond);

} // namespace

// Swallows what it is given.
class Nowhere : public std::streambuf {
protected:
  int overflow(int c) override { return c; }
};

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  // The keys print their lines; the benchmark's table goes where the
  // console went.
  Nowhere nowhere;
  std::ostream table(std::cout.rdbuf());
  std::cout.rdbuf(&nowhere);
  benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  reporter.SetOutputStream(&table);
  reporter.SetErrorStream(&table);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::cout.rdbuf(table.rdbuf());
  return 0;
}
