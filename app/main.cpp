#include <algorithm>
#include <memory>
#include <string>

#include "CommandLine.h"
#include "Console.h"
#include "OutOfMemory.h"
#include "ProblemWords.h"
#include "Strip.h"
#include "Template.h"
#include "Window.h"

namespace {

// Writes the template of `design` unless an option was refused; a template
// too large for the memory there is says so and the run goes on. Returns
// what the writers say.
ConsoleLines WriteStartTemplate(const CommandLineRun& run, const Strip& strip)
{
  if (run.refused)
    return {};
  bool written = false;
  return WriteTemplateWithinMemory(run.design, strip, written);
}

} // namespace

int main(int argc, char* argv[])
{
  ConsoleLines answer;
  if (AnswerAlone(argc, argv, answer)) {
    Print(answer);
    return 0; // a question about the program writes nothing and opens no window
  }
  const CommandLineRun run = ReadCommandLine(argc, argv);
  Print(run.lines);
  if (run.noviewer) {
    // No window is made at all: the strip, its template, and the end.
    const Strip strip = MakeStrip(run.design);
    if (strip.problem)
      Print({"[ERROR] " + ProblemWords(strip.problem)});
    Print(WriteStartTemplate(run, strip));
    return 0;
  }
  const auto window = std::make_unique<Window>();
  window->design = run.design;
  RegisterCallbacks(*window, [](meshview::Viewer&) { return false; });
  const ConsoleLines settled = Settle(*window, true);
  Print(settled);
  // A picture that cannot be used, which the window has just said, is not
  // said again by the writers that refuse it.
  for (const std::string& line : WriteStartTemplate(run, *window->strip))
    if (std::find(settled.begin(), settled.end(), line) == settled.end())
      Print({line});
  StartViewer(*window);
  return 0;
}
