#include "CommandLine.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "Console.h"
#include "Options.h"
#include "State.h"

namespace {

// atof's value of `text`, with a warning when text is not a number as a
// whole (nothing numeric at its start, or something left after it).
double ReadNumber(const char* text)
{
  char* end = nullptr;
  const double value = std::strtod(text, &end); // atof's value, and where it stopped
  while (end != text && std::isspace(static_cast<unsigned char>(*end)))
    ++end;
  if (end == text || *end != '\0')
    PrintLine("[WARNING] \"", text, "\" is not a number; it is taken as ", value);
  return value;
}

} // namespace

void ReadCommandLine(int argc, const char* const* argv, std::string& outputfile)
{
  if (argc <= 5) {
    PrintLine("Use: ", argc > 0 ? argv[0] : "pelvanor",
              " circumference1 curcumference2 height cut_angle outputfile ");
    PrintLine("     -equidistant -- test this flag");
    PrintLine("     NOTE: all units are centimeters, cut angle is in degrees");
    return;
  }
  r1 = ReadNumber(argv[1]) / 6.283185307179586;
  r2 = ReadNumber(argv[2]) / 6.283185307179586;
  h = ReadNumber(argv[3]);
  cut_angle = ReadNumber(argv[4]) / 180 * 3.141592653589793;
  outputfile = argv[5];
  for (int i = 6; i < argc; ++i) {
    std::string error;
    if (std::strcmp(argv[i], "-equidistant") == 0)
      equidistant = true;
    else if (!ReadOption(argv[i], error))
      PrintLine("[WARNING] Unknown command: ", argv[i]);
    if (!error.empty()) {
      PrintLine("[ERROR] ", error);
      options_refused = true;
    }
  }
  // The margin is judged against the paper, whichever came first.
  const std::string problem = options_refused ? "" : SheetOptionsProblem(sheet_options);
  if (!problem.empty()) {
    PrintLine("[ERROR] ", problem);
    options_refused = true;
  }
}
