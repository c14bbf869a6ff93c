#include "SizeLimit.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t size_limit_reached = 0;

extern "C" void note_size_limit(int)
{
  size_limit_reached = 1;
}

} // namespace

bool WriteWithinSizeLimit(const std::function<bool()>& write, bool& reached)
{
  struct sigaction saved = {};
  bool installed = false, watching = false;
  if (::sigaction(SIGXFSZ, nullptr, &saved) == 0 && !(saved.sa_flags & SA_SIGINFO)) {
    // Ignoring the signal would do to keep the run alive, but the handler
    // also tells the limit apart from the other reasons a write fails. A
    // run that ignores the signal on purpose loses nothing by it either.
    if (saved.sa_handler == SIG_DFL || saved.sa_handler == SIG_IGN) {
      struct sigaction action = {};
      action.sa_handler = note_size_limit;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART;
      installed = ::sigaction(SIGXFSZ, &action, nullptr) == 0;
    }
    // Within another call of this function, its handler is already there.
    watching = installed || saved.sa_handler == note_size_limit;
  }
  const std::sig_atomic_t before = size_limit_reached;
  size_limit_reached = 0;
  const bool ok = write();
  reached = watching && size_limit_reached;
  size_limit_reached = before || size_limit_reached;
  if (installed)
    ::sigaction(SIGXFSZ, &saved, nullptr);
  return ok;
}
