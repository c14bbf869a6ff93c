#include "Workers.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <thread>

namespace {

// A layout's passes side by side follow each other within tens to a few
// hundred microseconds (the longest gap: the caller making room for the
// pieces' outlines): a thread looks for the next that long before it
// sleeps, and the caller for the last call's end, since waking sleeping
// threads costs the caller tens of microseconds and them as much again.
// Calls are claimed without a lock: eight threads taking turns at one
// would wait on each other.
constexpr std::chrono::microseconds kLookFor(400);

// Looks, without sleeping, until `done` says so or kLookFor has passed.
template <class Done> void LookFor(const Done& done)
{
  const auto until = std::chrono::steady_clock::now() + kLookFor;
  while (!done() && std::chrono::steady_clock::now() < until) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

std::uint32_t RoundOf(std::uint64_t ticket)
{
  return static_cast<std::uint32_t>(ticket >> 32);
}

} // namespace

int Cores()
{
  // Asked once: the library reads the system's list of processors each
  // time, a few microseconds, and every pass side by side asks.
  static const int cores = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
  return cores;
}

Workers::Workers(int most)
{
  if (most <= 0)
    return;
  try {
    first_ = SmallStackThread([this, most] {
      try {
        others_.reserve(static_cast<size_t>(most - 1));
        for (int k = 1; k < most && !stopping_.load(); ++k)
          others_.emplace_back([this] { Serve(); });
      } catch (...) {
        // No more threads to be had: those started do the work.
      }
      Serve();
    });
  } catch (...) {
    // No thread to be had: the caller does the work.
  }
}

Workers::~Workers()
{
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    stopping_.store(true);
  }
  wake_.notify_all();
  // Once the first has ended, it starts no more.
  if (first_.joinable())
    first_.join();
  for (SmallStackThread& thread : others_)
    thread.join();
}

void Workers::Work(std::uint32_t round)
{
  std::uint64_t ticket = ticket_.load(std::memory_order_acquire);
  for (;;) {
    if (RoundOf(ticket) != round)
      return;
    const int r = static_cast<int>(ticket & 0xffffffffu);
    if (r >= count_.load(std::memory_order_relaxed))
      return;
    if (!ticket_.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel))
      continue;
    (*run_)(r);
    if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == count_.load(std::memory_order_relaxed)) {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_.notify_all();
    }
    ticket = ticket_.load(std::memory_order_acquire);
  }
}

void Workers::Serve()
{
  std::uint32_t seen = 0;
  for (;;) {
    const auto posted = [&] {
      return RoundOf(ticket_.load(std::memory_order_acquire)) != seen || stopping_.load();
    };
    LookFor(posted);
    if (!posted()) {
      std::unique_lock<std::mutex> lock(mutex_);
      ++sleeping_;
      wake_.wait(lock, [&] { return stop_ || RoundOf(ticket_.load()) != seen; });
      --sleeping_;
    }
    if (stopping_.load())
      return;
    seen = RoundOf(ticket_.load(std::memory_order_acquire));
    Work(seen);
    const std::uint32_t last = last_.load(std::memory_order_acquire);
    if (last != 0 && seen >= last)
      return;
  }
}

void Workers::EndAfterNext()
{
  last_.store(round_ + 1, std::memory_order_release);
}

void Workers::Run(int count, const std::function<void(int)>& run)
{
  assert(run_ == nullptr && "one caller at a time");
  if (count <= 0)
    return;
  run_ = &run;
  count_.store(count, std::memory_order_relaxed);
  finished_.store(0, std::memory_order_relaxed);
  ++round_;
  ticket_.store(static_cast<std::uint64_t>(round_) << 32, std::memory_order_release);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (sleeping_ > 0 && count > 1)
      wake_.notify_all();
  }
  Work(round_);
  const auto finished = [&] { return finished_.load(std::memory_order_acquire) == count; };
  LookFor(finished);
  if (!finished()) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, finished);
  }
  run_ = nullptr;
}

void StartedRanges(int count, const std::function<void(int)>& run)
{
  std::vector<SmallStackThread> threads;
  threads.reserve(static_cast<size_t>(std::max(0, count - 1)));
  int started = 1;
  try {
    for (; started < count; ++started)
      threads.emplace_back([&run, started] { run(started); });
  } catch (...) {
    // No more threads to be had: the ranges not started run here.
  }
  if (count > 0)
    run(0);
  for (int r = started; r < count; ++r)
    run(r);
  for (SmallStackThread& thread : threads)
    thread.join();
}
