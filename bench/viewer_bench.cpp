// What the viewer holds for a mesh of the program's size, handed over as
// the program hands over its strip: clear, set_mesh, and per-corner normals.
//
//   build/bench/viewer_bench
//
// Counters, per face of the mesh: cpu_bytes, what ViewerData holds (its
// bytes_held); heap_bytes, what the heap grew by from before the hand-over,
// the caller's own matrices left out, to cross-check it; gl_bytes, what the
// GL buffers hold once it is uploaded. The upload stages through a fixed
// slice of 768 KB whatever the mesh. What a frame costs in the driver is
// measured by the viewer's window test under Xvfb (viewer_window_memory).
#include <benchmark/benchmark.h>

#include <cmath>
#include <malloc.h>

#include "ViewerData.h"
#include "per_corner_normals.h"
#include "upload_plan.h"

namespace {

// A strip like the program's: two vertices a step round a cone, two faces
// a step, in strip order.
void cone_strip(int faces, Eigen::MatrixXd& V, Eigen::MatrixXi& F)
{
  const int steps = faces / 2;
  V.resize(2 * (steps + 1), 3);
  F.resize(2 * steps, 3);
  for (int i = 0; i <= steps; ++i) {
    const double turn = 6.283185307179586 * i / 100.0, rise = 5.0 * i / steps;
    for (int k = 0; k < 2; ++k) {
      const double r = 3.0 - 0.3 * (rise + 0.4 * k);
      V.row(2 * i + k) << r * std::sin(turn), rise + 0.4 * k, r * std::cos(turn);
    }
  }
  for (int i = 0; i < steps; ++i) {
    F.row(2 * i) << 2 * i, 2 * i + 2, 2 * i + 1;
    F.row(2 * i + 1) << 2 * i + 1, 2 * i + 2, 2 * i + 3;
  }
}

size_t heap_in_use()
{
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void BM_HandOver(benchmark::State& state)
{
  const int faces = static_cast<int>(state.range(0));
  Eigen::MatrixXd V, N;
  Eigen::MatrixXi F;
  cone_strip(faces, V, F);
  meshview::per_corner_normals(V, F, 20, N);
  const size_t heap_before = heap_in_use();
  meshview::ViewerData data;
  size_t heap_peak_growth = 0;
  for (auto _ : state) {
    // A rebuild: what every key press of the program does.
    data.clear();
    data.set_mesh(V, F);
    data.set_normals(N);
    benchmark::DoNotOptimize(data.F_normals_corner.data());
    heap_peak_growth = std::max(heap_peak_growth, heap_in_use() - heap_before);
  }
  const double n = static_cast<double>(F.rows());
  state.counters["faces"] = n;
  state.counters["cpu_bytes_per_face"] = static_cast<double>(data.bytes_held()) / n;
  state.counters["heap_bytes_per_face"] = static_cast<double>(heap_peak_growth) / n;
  state.counters["gl_bytes_per_face"] = static_cast<double>(meshview::gl_buffer_bytes(data)) / n;
}
BENCHMARK(BM_HandOver)->Arg(2000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
