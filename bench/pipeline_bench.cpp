// What a key press costs, piece by piece, against the floor of the work:
// the two samples of the spiral cut that every step of the strip needs.
//
//   build/bench/pelvanor_bench --benchmark_repetitions=5
//                                         all benchmarks, then the goals
//   build/bench/pelvanor_bench --verify   only the check against the baseline
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "MakeSheets.h"
#include "OutlineCheck.h"
#include "Pelvanor.h"
#include "Pi.h"
#include "PieceMarks.h"
#include "ProblemWords.h"
#include "SheetEstimate.h"
#include "StripCuts.h"
#include "StripTrim.h"
#include "Window.h"
#include "per_corner_normals.h"
#include "straightforward_unwarp.h"

namespace {

// The strips measured: the program's defaults at several cut angles.
struct Size {
  const char* name;
  double cut_angle;
};

// The cut angle at which the default cone needs about `steps` steps.
double AngleForSteps(double steps)
{
  const double r1 = 3, r2 = 1.5, h = 5, cir_res = 100;
  const double theta_top = (steps - 2 * cir_res) * 2 * kPi / cir_res;
  return std::atan(h * std::log(r2 / r1) / (r2 - r1) / theta_top);
}

const std::vector<Size>& Sizes()
{
  static const std::vector<Size> sizes = {
      {"default", kPi / 4},
      {"key_min", kPi / 256},
      {"1e4", AngleForSteps(1e4)},
      {"1e5", AngleForSteps(1e5)},
      {"1e6", AngleForSteps(1e6) * (1 + 1e-4)}, // just inside the step budget
  };
  return sizes;
}

struct Mesh {
  Eigen::MatrixXd V, P, Vuv;
  Eigen::MatrixXi F;
  std::vector<int> outline;
};

Mesh Build(double cut_angle)
{
  Mesh s;
  const StripProblem problem =
      CreateCylinderWithCut(3, 1.5, 5, s.V, s.F, s.P, 100, cut_angle, false, s.outline);
  if (problem) {
    std::cerr << ProblemWords(problem) << "\n";
    std::exit(1);
  }
  UnwarpCylinder(s.V, s.F, s.Vuv);
  return s;
}

int64_t Steps(const Mesh& s)
{
  return s.V.rows() / 2;
}

void Floor(benchmark::State& state, double cut_angle)
{
  const Mesh s = Build(cut_angle);
  const int steps = static_cast<int>(Steps(s));
  for (auto _ : state) {
    for (int i = 0; i < steps; ++i) {
      const double theta = -2 * kPi + ((2 * i) * kPi) / 100;
      double height, radius;
      benchmark::DoNotOptimize(SampleOnSpiral(3, 1.5, 5, cut_angle, theta, height, radius, false));
      benchmark::DoNotOptimize(SampleOnSpiral(3, 1.5, 5, cut_angle, theta + 2 * kPi, height, radius, false));
    }
  }
  state.SetItemsProcessed(state.iterations() * steps);
}

void BuildOnly(benchmark::State& state, double cut_angle)
{
  Mesh s = Build(cut_angle);
  for (auto _ : state) {
    s.outline.clear();
    CreateCylinderWithCut(3, 1.5, 5, s.V, s.F, s.P, 100, cut_angle, false, s.outline);
    benchmark::DoNotOptimize(s.V.data());
  }
  state.SetItemsProcessed(state.iterations() * Steps(s));
}

// The unroller, or its straightforward baseline.
template <void (*Unroll)(const Eigen::MatrixXd&, const Eigen::MatrixXi&, Eigen::MatrixXd&)>
void Unwarp(benchmark::State& state, double cut_angle)
{
  Mesh s = Build(cut_angle);
  for (auto _ : state) {
    Unroll(s.V, s.F, s.Vuv);
    benchmark::DoNotOptimize(s.Vuv.data());
  }
  state.SetItemsProcessed(state.iterations() * Steps(s));
}

void Normals(benchmark::State& state, double cut_angle)
{
  const Mesh s = Build(cut_angle);
  Eigen::MatrixXd N;
  for (auto _ : state) {
    meshview::per_corner_normals(s.V, s.F, 20, N);
    benchmark::DoNotOptimize(N.data());
  }
  state.SetItemsProcessed(state.iterations() * Steps(s));
}

// The window at the default design with the cut angle `angle`, its strip
// built and handed to its viewer, which opens no window.
std::unique_ptr<Window> WindowAt(double angle)
{
  auto window = std::make_unique<Window>();
  window->design.strip.cut_angle = angle;
  Settle(*window, true);
  return window;
}

// What one handled key costs without a window: build, unroll, normals, hand
// over, as the key's own step does.
void KeyRebuild(benchmark::State& state, double angle)
{
  const std::unique_ptr<Window> window = WindowAt(angle);
  for (auto _ : state) {
    Settle(*window, true);
    benchmark::DoNotOptimize(window->viewer.data.V.data());
  }
  state.SetItemsProcessed(state.iterations() * (window->strip->V.rows() / 2));
}

// The strips the sheets are measured on: a tall cone that tapers a little
// (24 cm round at the bottom, 20 at the top, a 5 degree cut, a 1 mm gap),
// as tall as `steps` steps make it, so that its strip, about 2 cm wide,
// grows longer and needs more pieces with every step, as a real template
// does. (The default cone cut flat enough for so many steps rises less in
// a turn than its gap: it has no strip a template could be cut from.)
struct TallCone {
  double r1 = 24 / (2 * kPi), r2 = 20 / (2 * kPi), cut_angle = 5 * kPi / 180, gap = 0.1;
  double h = 0;
};

TallCone TallConeFor(double steps)
{
  TallCone cone;
  const double theta_top = (steps - 200) * 2 * kPi / 100;
  cone.h = theta_top * std::tan(cone.cut_angle) * (cone.r2 - cone.r1) / std::log(cone.r2 / cone.r1);
  return cone;
}

Mesh BuildTall(double steps)
{
  const TallCone cone = TallConeFor(steps);
  Mesh s;
  const StripProblem problem = CreateCylinderWithCut(cone.r1, cone.r2, cone.h, s.V, s.F, s.P, 100,
                                                     cone.cut_angle, false, s.outline, cone.gap);
  if (problem) {
    std::cerr << ProblemWords(problem) << "\n";
    std::exit(1);
  }
  UnwarpCylinder(s.V, s.F, s.Vuv);
  return s;
}

void SheetsOnly(benchmark::State& state, double steps)
{
  const Mesh s = BuildTall(steps);
  const TallCone cone = TallConeFor(steps);
  SheetOptions options;
  Sheets sheets;
  for (auto _ : state) {
    MakeSheets(s.V, s.Vuv, s.outline, cone.h, cone.gap, options, sheets);
    benchmark::DoNotOptimize(sheets.pages.data());
  }
  state.counters["pages"] = static_cast<double>(sheets.pages.size());
  state.counters["pieces"] = sheets.pieces;
  state.SetItemsProcessed(state.iterations() * Steps(s));
}

// The unroll of the same strip, what the sheets are measured against.
void UnwarpTall(benchmark::State& state, double steps)
{
  Mesh s = BuildTall(steps);
  for (auto _ : state) {
    UnwarpCylinder(s.V, s.F, s.Vuv);
    benchmark::DoNotOptimize(s.Vuv.data());
  }
  state.SetItemsProcessed(state.iterations() * Steps(s));
}

// The estimate of the pages, which decides before any layout whether the
// template is laid out at all.
void EstimateOnly(benchmark::State& state, double cut_angle)
{
  const Mesh s = Build(cut_angle);
  SheetOptions options;
  SheetEstimate estimate;
  for (auto _ : state) {
    EstimateSheets(s.Vuv, s.outline, options, estimate);
    benchmark::DoNotOptimize(estimate.pages);
  }
  state.SetItemsProcessed(state.iterations() * Steps(s));
}

// The fewest pieces that cuts across the strip allow: each as long as fits.
int FewestPieces(const Eigen::MatrixXd& V, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                 double h, const SheetOptions& options)
{
  StripRims rims;
  const double gap = StripGap(h, -1);
  ReadPageRims(V, Vuv, outline, h, gap, rims);
  StripGlue glue;
  MakeStripGlue(rims, h - gap - 1e-9 * h, options.glue, glue);
  std::vector<PieceCut> cuts;
  CutStrip(rims, glue, options.paper_width - 2 * options.margin,
           options.paper_height - 2 * options.margin - TextBand(options), cuts);
  return static_cast<int>(cuts.size());
}

// Pages against the area bound and against the best that the search finds
// when it passes over nothing, and pieces against the fewest (the longest
// pieces that fit), over realistic cones from a fixed seed on A4. A cone
// whose default gap is as wide as its narrowest turn rises has no strip to
// cut; it is counted apart.
void PrintYardsticks()
{
  const unsigned seed = 20240607;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> circumference(5, 100), height(2, 40), degrees(10, 70), unit(0, 1);
  double page_sum = 0, page_max = 0, searched_sum = 0, searched_max = 0, piece_sum = 0, piece_max = 0;
  int cones = 0, untiled = 0, tiled = 0, no_strip = 0, refused = 0, beaten = 0;
  while (cones < 300) {
    const double c1 = circumference(random), c2 = c1 * (0.3 + 0.7 * unit(random)), h = height(random);
    const double angle = degrees(random) * kPi / 180;
    SheetOptions options;
    options.glue = cones % 2 ? 5 : 0;
    Eigen::MatrixXd V, P, Vuv;
    Eigen::MatrixXi F;
    std::vector<int> outline;
    if (CreateCylinderWithCut(c1 / (2 * kPi), c2 / (2 * kPi), h, V, F, P, 100, angle, false, outline))
      continue;
    if (StripGap(h, -1) >= LeastTurnRise(c1 / (2 * kPi), c2 / (2 * kPi), h, angle, false)) {
      ++no_strip;
      continue;
    }
    ++cones;
    UnwarpCylinder(V, F, Vuv);
    Sheets sheets;
    MakeSheets(V, Vuv, outline, h, StripGap(h, -1), options, sheets);
    refused += static_cast<bool>(SheetsOutlineProblem(sheets));
    const int bound = PageAreaBound(Vuv, outline, options);
    const double pages = static_cast<double>(sheets.pages.size()) / bound;
    page_sum += pages;
    page_max = std::max(page_max, pages);
    const int best = SearchedPages(V, Vuv, outline, h, StripGap(h, -1), options);
    const double searched = static_cast<double>(sheets.pages.size()) / best;
    beaten += static_cast<int>(sheets.pages.size()) > best;
    searched_sum += searched;
    searched_max = std::max(searched_max, searched);
    tiled += sheets.tiled;
    if (sheets.tiled)
      continue;
    const double pieces = static_cast<double>(sheets.pieces) / FewestPieces(V, Vuv, outline, h, options);
    piece_sum += pieces;
    piece_max = std::max(piece_max, pieces);
    ++untiled;
  }
  std::printf("\n%d cones from seed %u (circumferences 5-100 cm, heights 2-40 cm, angles 10-70 degrees, "
              "A4, margin 10, glue 0 and 5; %d tiled; %d more passed over, their gap as wide as a turn's "
              "rise)\n",
              cones, seed, tiled, no_strip);
  std::printf("pages / area bound: mean %.3f, max %.3f\n", page_sum / cones, page_max);
  std::printf("pages / best of the whole search: mean %.3f, max %.3f (%d cones on more pages)\n",
              searched_sum / cones, searched_max, beaten);
  std::printf("pieces / fewest (untiled): mean %.3f, max %.3f\n", piece_sum / untiled, piece_max);
  std::printf("templates refused for an outline that is not simple: %d\n", refused);
}

void Register()
{
  for (const Size& size : Sizes()) {
    const std::string name = size.name;
    const auto unit = name == "1e6" || name == "1e5" ? benchmark::kMillisecond : benchmark::kMicrosecond;
    benchmark::RegisterBenchmark(("Floor/" + name).c_str(), Floor, size.cut_angle)->Unit(unit);
    benchmark::RegisterBenchmark(("Build/" + name).c_str(), BuildOnly, size.cut_angle)->Unit(unit);
    benchmark::RegisterBenchmark(("Unwarp/" + name).c_str(), Unwarp<UnwarpCylinder>, size.cut_angle)
        ->Unit(unit);
    benchmark::RegisterBenchmark(("Normals/" + name).c_str(), Normals, size.cut_angle)->Unit(unit);
    benchmark::RegisterBenchmark(("KeyRebuild/" + name).c_str(), KeyRebuild, size.cut_angle)->Unit(unit);
    if (name == "1e4" || name == "1e5") {
      const double steps = name == "1e4" ? 1e4 : 1e5;
      benchmark::RegisterBenchmark(("Sheets/" + name).c_str(), SheetsOnly, steps)->Unit(unit);
      benchmark::RegisterBenchmark(("UnwarpTall/" + name).c_str(), UnwarpTall, steps)->Unit(unit);
    }
    if (name == "1e4" || name == "1e5" || name == "1e6")
      benchmark::RegisterBenchmark(("Estimate/" + name).c_str(), EstimateOnly, size.cut_angle)->Unit(unit);
    if (name == "default" || name == "key_min")
      benchmark::RegisterBenchmark(("ScanUnwarp/" + name).c_str(), Unwarp<StraightforwardUnwarp>,
                                   size.cut_angle)
          ->Unit(unit);
  }
}

// Keeps the time per iteration of every benchmark, the least over its
// repetitions: on a shared machine the least is the one others disturbed
// least.
class Collector : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        const std::string name = run.run_name.function_name;
        const double t = run.real_accumulated_time / static_cast<double>(run.iterations);
        const auto found = seconds.find(name);
        if (found == seconds.end() || t < found->second)
          seconds[name] = t;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

// The layout agrees with the straightforward unroller within 1e-12 of its
// size: the same reference faces, and the angle's sine and cosine within
// rounding of the arc cosine's.
bool AgreesWithBaseline()
{
  struct Case {
    double r1, r2, h;
    int cir_res;
    double cut_angle;
    bool equidistant;
  };
  std::vector<Case> cases = {{3, 1.5, 5, 100, kPi / 4, true},  {3, 1.5, 5, 10, kPi / 4, false},
                             {1.5, 3, 5, 100, kPi / 4, false}, {3, 1.5, 5, 100, kPi / 2 - kPi / 256, false},
                             {2, 2, 5, 100, kPi / 4, false},   {1, 4, 40, 400, 0.3, false}};
  // Up to the flattest strip the keys reach. Longer strips gather rounding
  // face after face: there any two double evaluations, this baseline
  // included, part from an exact layout by more than 1e-12 of its size.
  cases.push_back({3, 1.5, 5, 100, kPi / 4, false});
  cases.push_back({3, 1.5, 5, 100, kPi / 256, false});
  bool ok = true;
  for (const Case& c : cases) {
    Eigen::MatrixXd V, P, fast, plain;
    Eigen::MatrixXi F;
    std::vector<int> outline;
    CreateCylinderWithCut(c.r1, c.r2, c.h, V, F, P, c.cir_res, c.cut_angle, c.equidistant, outline);
    UnwarpCylinder(V, F, fast);
    StraightforwardUnwarp(V, F, plain);
    const double extent = plain.cwiseAbs().maxCoeff();
    const double difference = (fast - plain).cwiseAbs().maxCoeff();
    if (!(difference <= 1e-12 * extent)) {
      std::cerr << "layout differs from the baseline by " << difference << " (extent " << extent
                << ") at cut angle " << c.cut_angle << "\n";
      ok = false;
    }
  }
  return ok;
}

// Peak resident memory of a fresh process that makes one key rebuild at
// about a million steps, in bytes per step.
double PeakBytesPerStep(const char* self)
{
  const std::string command = std::string("'") + self + "' --peak-memory-child";
  FILE* pipe = ::popen(command.c_str(), "r");
  double steps = 0, kilobytes = 0;
  if (!pipe || std::fscanf(pipe, "%lf %lf", &steps, &kilobytes) != 2 || ::pclose(pipe) != 0 || steps <= 0)
    return -1;
  return kilobytes * 1024 / steps;
}

int PeakMemoryChild()
{
  const std::unique_ptr<Window> window = WindowAt(Sizes().back().cut_angle);
  struct rusage usage;
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("%ld %ld\n", static_cast<long>(window->strip->V.rows() / 2), usage.ru_maxrss);
  return 0;
}

struct Goal {
  std::string what;
  double measured, limit;
  bool at_most;
};

void PrintGoals(const std::map<std::string, double>& t, double peak)
{
  const auto per_step = [&](const std::string& name, double steps) {
    const auto found = t.find(name);
    return found == t.end() ? NAN : found->second / steps;
  };
  const auto ratio = [&](const std::string& a, const std::string& b) {
    const auto x = t.find(a), y = t.find(b);
    return x == t.end() || y == t.end() ? NAN : x->second / y->second;
  };
  std::vector<Goal> goals;
  for (const Size& size : Sizes())
    goals.push_back({std::string("key rebuild / floor at ") + size.name,
                     ratio(std::string("KeyRebuild/") + size.name, std::string("Floor/") + size.name), 3,
                     true});
  goals.push_back({"straightforward scan / indexed unroller at key_min",
                   ratio("ScanUnwarp/key_min", "Unwarp/key_min"), 300, false});
  const double steps4 = Steps(Build(Sizes()[2].cut_angle)), steps6 = Steps(Build(Sizes()[4].cut_angle));
  goals.push_back({"key rebuild time per step, 1e6 / 1e4",
                   per_step("KeyRebuild/1e6", steps6) / per_step("KeyRebuild/1e4", steps4), 1.2, true});
  goals.push_back({"peak memory at 1e6 steps, bytes per step", peak, 1024, true});
  for (const char* size : {"1e4", "1e5"})
    goals.push_back({std::string("sheets / unroll of the tall cone's strip at ") + size,
                     ratio(std::string("Sheets/") + size, std::string("UnwarpTall/") + size), 3, true});
  const double tall4 = Steps(BuildTall(1e4)), tall5 = Steps(BuildTall(1e5));
  goals.push_back({"linear: sheets time at 1e5 / at 1e4, per 10x steps",
                   ratio("Sheets/1e5", "Sheets/1e4") * (10 * tall4 / tall5), 12, true});
  const auto time_of = [&](const std::string& name) {
    const auto found = t.find(name);
    return found == t.end() ? NAN : found->second;
  };
  goals.push_back({"estimate / (build + unwarp) at 1e6",
                   time_of("Estimate/1e6") / (time_of("Build/1e6") + time_of("Unwarp/1e6")), 1, true});
  goals.push_back({"linear: estimate time per step, 1e6 / 1e4",
                   per_step("Estimate/1e6", steps6) / per_step("Estimate/1e4", steps4), 1.2, true});
  std::printf("\n%-55s %12s %8s  %s\n", "goal", "measured", "limit", "met");
  for (const Goal& g : goals) {
    const bool met = g.at_most ? g.measured <= g.limit : g.measured >= g.limit;
    std::printf("%-55s %12.3f %s%7g  %s\n", g.what.c_str(), g.measured, g.at_most ? "<=" : ">=", g.limit,
                std::isnan(g.measured) ? "not measured"
                : met                  ? "yes"
                                       : "NO");
  }
}

} // namespace

int main(int argc, char** argv)
{
  if (argc > 1 && std::strcmp(argv[1], "--peak-memory-child") == 0)
    return PeakMemoryChild();
  const bool agrees = AgreesWithBaseline();
  std::cout << (agrees ? "layout agrees with the straightforward unroller\n"
                       : "layout DIFFERS from the straightforward unroller\n");
  if (argc > 1 && std::strcmp(argv[1], "--verify") == 0)
    return agrees ? 0 : 1;
  if (!agrees)
    return 1;

  Register();
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  PrintGoals(collector.seconds, PeakBytesPerStep(std::filesystem::read_symlink("/proc/self/exe").c_str()));
  PrintYardsticks();
  benchmark::Shutdown();
  return 0;
}
