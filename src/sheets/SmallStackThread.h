// A thread on a stack of kThreadStack bytes rather than the system's
// default (8 MB on Linux). The C library keeps the stacks of threads that
// have ended for those started next, up to a bound (40 MB) that the dozen
// threads of one long strip's layout pass at the default size: past it,
// each start maps a fresh stack, and the last of a pool's threads starts
// a third later. The layout's work needs a few tens of kilobytes of stack.
#ifndef PELVANOR_SMALL_STACK_THREAD_H
#define PELVANOR_SMALL_STACK_THREAD_H

#include <cstddef>
#include <exception>
#include <memory>
#include <utility>

#include <pthread.h>

constexpr std::size_t kThreadStack = std::size_t(1) << 20;

class SmallStackThread {
public:
  SmallStackThread() = default;
  // Starts a thread that calls `run()` and ends; throws std::system_error
  // should none start. As with std::thread, what `run` throws ends the
  // program.
  template <class Run> explicit SmallStackThread(Run run)
  {
    std::unique_ptr<Run> owned(new Run(std::move(run)));
    Start(&Call<Run>, owned.get());
    owned.release(); // the thread's now
  }
  SmallStackThread(SmallStackThread&& other) noexcept { *this = std::move(other); }
  SmallStackThread& operator=(SmallStackThread&& other) noexcept;
  // A thread not yet joined ends the program, as std::thread's does.
  ~SmallStackThread();
  SmallStackThread(const SmallStackThread&) = delete;
  SmallStackThread& operator=(const SmallStackThread&) = delete;

  bool joinable() const { return started_; }
  void join();

private:
  template <class Run> static void* Call(void* run)
  {
    const std::unique_ptr<Run> owned(static_cast<Run*>(run));
    try {
      (*owned)();
    } catch (...) {
      std::terminate();
    }
    return nullptr;
  }
  void Start(void* (*call)(void*), void* run);

  pthread_t id_{};
  bool started_ = false;
};

#endif
