// Running out of memory while a strip is built, as a key press in the window
// may: the strip is refused with a line that says so, and nothing of it is
// kept. Run in a child process under an address-space limit.
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Pi.h"
#include "ProblemWords.h"
#include "Strip.h"
#include "child_run.h"

namespace {

// Virtual memory this process has mapped now, bytes.
size_t MappedNow()
{
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0)
      return static_cast<size_t>(std::atoll(line.c_str() + 7)) * 1024;
  return 0;
}

TEST(OutOfMemory, AStripTooLongForTheMemoryIsRefusedAndFreed)
{
  if (kAddressSanitizer)
    GTEST_SKIP()
        << "AddressSanitizer reserves its shadow memory at start and cannot run under an address-space "
           "limit";
  // About a million steps: some 200 MB of matrices, with 60 MB to spare.
  Design design;
  design.strip.r1 = 18 / (2 * kPi);
  design.strip.r2 = 9 / (2 * kPi);
  design.strip.cut_angle = 0.00221 / 180 * kPi;
  Strip strip = MakeStrip(Design()); // the default strip first, as the window has it
  ASSERT_FALSE(strip.problem);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const size_t limit = MappedNow() + 60u * 1024 * 1024;
    const struct rlimit rl = {limit, limit};
    ::setrlimit(RLIMIT_AS, &rl);
    MakeStrip(design, strip);
    std::string said = ProblemWords(strip.problem);
    said += strip.V.rows() == 0 && strip.F.rows() == 0 && strip.Vuv.rows() == 0 && strip.P.rows() == 0 &&
                    strip.outline.empty()
                ? "|empty"
                : "|kept";
    // The next, smaller strip builds again in the same memory.
    MakeStrip(Design(), strip);
    said += strip.problem ? "|no strip" : "|rebuilt";
    ::write(pipe_ends[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<size_t>(n));
  ::close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string head = "Cannot build the strip: out of memory for its ";
  const std::string tail = " steps; a steeper cut angle or fewer samples per turn makes a strip of fewer "
                           "steps|empty|rebuilt";
  ASSERT_EQ(said.rfind(head, 0), 0u) << said;
  ASSERT_GT(said.size(), head.size() + tail.size());
  EXPECT_EQ(said.substr(said.size() - tail.size()), tail) << said;
  // About the million steps asked for.
  const double steps = std::atof(said.c_str() + head.size());
  EXPECT_GT(steps, 9e5);
  EXPECT_LE(steps, 1e6);
}

} // namespace
