#include "Workers.h"

#include <algorithm>
#include <cassert>

int Cores()
{
  return static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
}

Workers::Workers(int most)
{
  threads_.reserve(static_cast<size_t>(std::max(0, most)));
  for (int k = 0; k < most; ++k) {
    try {
      threads_.emplace_back(&Workers::Serve, this);
    } catch (...) {
      // No more threads to be had: those started do the work.
      break;
    }
  }
}

Workers::~Workers()
{
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
}

void Workers::Take(std::unique_lock<std::mutex>& lock)
{
  while (next_ < count_) {
    const int r = next_++;
    ++running_;
    const std::function<void(int)>& run = *run_;
    lock.unlock();
    run(r);
    lock.lock();
    --running_;
  }
}

void Workers::Serve()
{
  unsigned long seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || round_ != seen; });
    if (stop_)
      return;
    seen = round_;
    Take(lock);
    if (running_ == 0)
      done_.notify_all();
  }
}

void Workers::Run(int count, const std::function<void(int)>& run)
{
  std::unique_lock<std::mutex> lock(mutex_);
  assert(run_ == nullptr && "one caller at a time");
  run_ = &run;
  count_ = count;
  next_ = 0;
  ++round_;
  if (!threads_.empty() && count > 1)
    wake_.notify_all();
  Take(lock);
  done_.wait(lock, [&] { return running_ == 0; });
  run_ = nullptr;
  count_ = next_ = 0;
}

void StartedRanges(int count, const std::function<void(int)>& run)
{
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(std::max(0, count - 1)));
  int started = 1;
  try {
    for (; started < count; ++started)
      threads.emplace_back(run, started);
  } catch (...) {
    // No more threads to be had: the ranges not started run here.
  }
  if (count > 0)
    run(0);
  for (int r = started; r < count; ++r)
    run(r);
  for (std::thread& thread : threads)
    thread.join();
}
