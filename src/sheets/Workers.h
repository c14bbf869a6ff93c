// Threads that stand by through one long strip's layout. Its many passes
// side by side each wake them, rather than starting threads of their own:
// here starting a thread costs tens of microseconds, several of them
// about as much as a pass's share of work.
#ifndef PELVANOR_WORKERS_H
#define PELVANOR_WORKERS_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "SmallStackThread.h"

// Threads the machine's cores leave room for beside the caller's: at most
// 8 in all.
int Cores();

class Workers {
public:
  // Starts up to `most` threads; fewer, or none, should no more start. The
  // first starts the others, so that the caller goes on meanwhile: each
  // start costs tens of microseconds.
  explicit Workers(int most);
  // Stops and joins them.
  ~Workers();
  // The threads end once they have served the next call to Run, rather
  // than wait for the destructor to stop them: they end while the caller
  // goes on, and it then waits for less. Calls after that one run on the
  // caller's thread alone.
  void EndAfterNext();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Calls `run(r)` once for each r in [0, count), on the threads and on the
  // caller's, and returns once every call has returned. `run` must not
  // throw, nor call Run. One caller at a time.
  void Run(int count, const std::function<void(int)>& run);

private:
  void Serve();
  // Claims and makes this round's calls while any is left.
  void Work(std::uint32_t round);

  SmallStackThread first_;
  std::vector<SmallStackThread> others_; // the first's to start, till it ends
  // A round: its number in the high half of `ticket_`, the next call to
  // claim in the low half. What a round calls is set before its number is
  // posted, and is read only by one who has claimed a call of it, which
  // keeps the round from ending.
  std::atomic<std::uint64_t> ticket_{0};
  const std::function<void(int)>* run_ = nullptr;
  std::atomic<int> count_{0}, finished_{0};
  std::atomic<std::uint32_t> last_{0}; // the round after which the threads end; 0 for none
  std::uint32_t round_ = 0;            // the caller's
  // Threads that looked for a round long enough sleep.
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  int sleeping_ = 0; // under `mutex_`
  bool stop_ = false;
  std::atomic<bool> stopping_{false};
};

// Calls `run(r)` once for each r in [0, count): r = 0 on the caller's
// thread, each other on a thread started for it, or on the caller's should
// none start; returns once every call has returned. `run` must not throw.
void StartedRanges(int count, const std::function<void(int)>& run);

#endif
