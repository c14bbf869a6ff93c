// Threads that stand by through one long strip's layout. Its many passes
// side by side each wake them, rather than starting threads of their own:
// here starting a thread costs tens of microseconds, several of them
// about as much as a pass's share of work.
#ifndef PELVANOR_WORKERS_H
#define PELVANOR_WORKERS_H

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads the machine's cores leave room for beside the caller's: at most
// 8 in all.
int Cores();

class Workers {
public:
  // Starts up to `most` threads; fewer, or none, should no more start.
  explicit Workers(int most);
  // Stops and joins them.
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Calls `run(r)` once for each r in [0, count), on the threads and on the
  // caller's, and returns once every call has returned. `run` must not
  // throw. One caller at a time.
  void Run(int count, const std::function<void(int)>& run);

private:
  void Serve();
  // Claims and runs this round's calls while any is left; `lock` is held
  // between calls.
  void Take(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  // The round being run, under `mutex_`.
  const std::function<void(int)>* run_ = nullptr;
  int count_ = 0, next_ = 0, running_ = 0;
  unsigned long round_ = 0;
  bool stop_ = false;
};

// Calls `run(r)` once for each r in [0, count): r = 0 on the caller's
// thread, each other on a thread started for it, or on the caller's should
// none start; returns once every call has returned. `run` must not throw.
void StartedRanges(int count, const std::function<void(int)>& run);

#endif
