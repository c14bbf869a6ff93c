// Runs the real program as a user runs it and reads what it prints and
// writes.
#ifndef PELVANOR_TEST_PROGRAM_RUN_H
#define PELVANOR_TEST_PROGRAM_RUN_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "text_files.h"

struct Outcome {
  std::vector<std::string> lines;
  int status = -1;
};

inline std::string Quote(const std::string& word)
{
  std::string quoted = "'";
  for (const char c : word)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class Program : public TempFolderTest {
protected:
  // Runs the program in the test's folder with no display, so that it ends
  // on its own once the cutout is written. The lines are those before the
  // window's; a run that answers without a window (`window` false) gives
  // them all.
  Outcome Start(const std::vector<std::string>& args, bool window = true) const
  {
    std::string command =
        "cd " + Quote(dir_) + " && env -u DISPLAY -u WAYLAND_DISPLAY " + Quote(PELVANOR_BINARY);
    for (const std::string& a : args)
      command += " " + Quote(a);
    command += " </dev/null 2>/dev/null";
    Outcome run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
      return run;
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.lines = Lines(out);
    // Without a display the run ends where the window would open, with the
    // viewer's one line saying so; -noviewer ends before it.
    if (!window || std::find(args.begin(), args.end(), "-noviewer") != args.end())
      return run;
    EXPECT_FALSE(run.lines.empty());
    if (!run.lines.empty()) {
      EXPECT_EQ(run.lines.back().rfind("[ERROR] Cannot open a window", 0), 0u) << run.lines.back();
      run.lines.pop_back();
    }
    return run;
  }

  bool Exists(const std::string& name) const { return ::access(Path(name).c_str(), F_OK) == 0; }
  std::string Read(const std::string& name) const { return ReadFile(Path(name)); }
  void Write(const std::string& name, const std::string& content) const { WriteFile(Path(name), content); }
};

#endif
