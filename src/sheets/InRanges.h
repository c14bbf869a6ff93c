// Work over [0, count) split into contiguous ranges run side by side on the
// machine's cores. A long strip's sheets take several passes over
// thousands of blocks and pieces, each of which stands alone.
#ifndef PELVANOR_IN_RANGES_H
#define PELVANOR_IN_RANGES_H

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include "Workers.h"

// Calls `work(begin, end)` on ranges that together cover [0, count) once,
// each at least `least` long, on as many threads as the machine has cores
// (at most 8), the first range on the caller's. Each call must write only
// what belongs to its own range: the results are then the same on any
// number of threads. Work is best kept free of allocation: on some
// machines fresh memory a thread touches first costs more than the work
// it was split for. Should no thread start, the caller runs every range;
// what a range throws is thrown to the caller. Given `workers`, the ranges
// run on their threads, none started for them, and there may be up to
// kRangesPerWorker times as many as cores: each thread claims the next as
// it comes free, so that one that starts late, or is held up, leaves its
// share to the others, and all end about together, none asleep by the
// next round (waking one costs the caller tens of microseconds here).
constexpr int kRangesPerWorker = 4;
template <class Work> void InRanges(int count, int least, const Work& work, Workers* workers = nullptr)
{
  const int most = workers ? kRangesPerWorker * Cores() : Cores();
  const int ranges = std::max(1, std::min(most, count / std::max(1, least)));
  if (ranges == 1) {
    if (count > 0)
      work(0, count);
    return;
  }
  const auto begin = [&](int r) { return static_cast<int>(static_cast<long long>(count) * r / ranges); };
  // What a range throws (out of memory, say) is thrown again here, as it
  // would be with no threads, once every range has stopped.
  std::vector<std::exception_ptr> thrown(ranges);
  const auto run = [&](int r) {
    try {
      work(begin(r), begin(r + 1));
    } catch (...) {
      thrown[r] = std::current_exception();
    }
  };
  if (workers) {
    workers->Run(ranges, run);
  } else {
    StartedRanges(ranges, run);
  }
  for (const std::exception_ptr& e : thrown)
    if (e)
      std::rethrow_exception(e);
}

#endif
