#include "CommandLine.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "Console.h"
#include "Options.h"
#include "State.h"

namespace {

// atof's value of `text`, with a warning when text is not a number as a
// whole (nothing numeric at its start, or something left after it). A
// decimal comma is read as a point, with a warning that says so.
double ReadNumber(const char* text)
{
  const std::string with_point = DecimalComma(text);
  const char* number = with_point.empty() ? text : with_point.c_str();
  char* end = nullptr;
  const double value = std::strtod(number, &end); // atof's value, and where it stopped
  while (end != number && std::isspace(static_cast<unsigned char>(*end)))
    ++end;
  if (end == number || *end != '\0')
    PrintLine("[WARNING] \"", text, "\" is not a number; it is taken as ", value);
  else if (!with_point.empty())
    PrintLine("[WARNING] \"", text, "\" is read as ", value);
  return value;
}

void PrintUsage(const char* program)
{
  PrintLine("Use: ", program, " circumference1 curcumference2 height cut_angle outputfile ");
  PrintLine("     -equidistant -- test this flag");
  PrintLine("     NOTE: all units are centimeters, cut angle is in degrees");
}

void PrintOptions()
{
  PrintLine("Options, after the five arguments:");
  PrintLine("  -equidistant   every turn rises by the same height; also the mode for a pointed end");
  PrintLine("  -paper=NAME    paper: a4 (default), a3, a5, letter, legal, or WIDTHxHEIGHT in mm");
  PrintLine("  -margin=MM     blank border round the page, default 10");
  PrintLine("  -pieces        a PostScript template on pages, in pieces, as the PDF is");
  PrintLine("  -glue=MM       glue flaps and tabs this wide, default 0");
  PrintLine("  -gap=MM        gap between turns, default a hundredth of the height");
  PrintLine("  -noviewer      write the file and end, without the window");
  PrintLine("An outputfile ending in .pdf, .svg or .dxf is written in that format, any other as PostScript.");
  PrintLine("pelvanor -h, -help or --help prints this text; pelvanor --version prints the version.");
}

} // namespace

void ReadCommandLine(int argc, const char* const* argv, std::string& outputfile)
{
  if (argc <= 5) {
    PrintUsage(argc > 0 ? argv[0] : "pelvanor");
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

bool AnswerAlone(int argc, const char* const* argv)
{
  if (argc != 2)
    return false;
  const std::string only = argv[1];
  if (only == "-h" || only == "-help" || only == "--help") {
    PrintUsage(argv[0]);
    PrintOptions();
    return true;
  }
  if (only == "--version") {
    PrintLine("pelvanor ", PELVANOR_VERSION);
    return true;
  }
  return false;
}
