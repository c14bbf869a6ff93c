#include "CommandLine.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "MakeSheets.h"
#include "Options.h"
#include "Pi.h"
#include "ProblemWords.h"

namespace {

// Whether strtod reads `number` as a hexadecimal number (0x10 is 16), as
// atof has done since C99.
bool Hexadecimal(const char* number)
{
  while (std::isspace(static_cast<unsigned char>(*number)))
    ++number;
  if (*number == '+' || *number == '-')
    ++number;
  return number[0] == '0' && (number[1] == 'x' || number[1] == 'X') &&
         (std::isxdigit(static_cast<unsigned char>(number[2])) ||
          (number[2] == '.' && std::isxdigit(static_cast<unsigned char>(number[3]))));
}

// atof's value of `text`, with a warning when text is not a number as a
// whole (nothing numeric at its start, or something left after it). A
// decimal comma is read as a point, with a warning that says so. A
// hexadecimal number keeps atof's value, which few would expect of a
// length, so it is said too.
double ReadNumber(const char* text, ConsoleLines& lines)
{
  const std::string with_point = DecimalComma(text);
  const char* number = with_point.empty() ? text : with_point.c_str();
  char* end = nullptr;
  const double value = std::strtod(number, &end); // atof's value, and where it stopped
  while (end != number && std::isspace(static_cast<unsigned char>(*end)))
    ++end;
  if (end == number || *end != '\0')
    lines.push_back(Line("[WARNING] \"", text, "\" is not a number; it is taken as ", value));
  else if (Hexadecimal(number))
    lines.push_back(Line("[WARNING] \"", text, "\" is read as the hexadecimal number ", value));
  else if (!with_point.empty())
    lines.push_back(Line("[WARNING] \"", text, "\" is read as ", value));
  return value;
}

void AddUsage(const char* program, ConsoleLines& lines)
{
  lines.push_back(Line("Use: ", program, " circumference1 curcumference2 height cut_angle outputfile "));
  lines.push_back("     -equidistant -- test this flag");
  lines.push_back("     NOTE: all units are centimeters, cut angle is in degrees");
}

void AddOptions(ConsoleLines& lines)
{
  lines.push_back("Options, after the five arguments:");
  lines.push_back("  -equidistant   every turn rises by the same height; also the mode for a pointed end");
  lines.push_back("  -paper=NAME    paper: a4 (default), a3, a5, letter, legal, or WIDTHxHEIGHT in mm");
  lines.push_back("  -margin=MM     blank border round the page, default 10");
  lines.push_back("  -pieces        a PostScript template on pages, in pieces, as the PDF is");
  lines.push_back("  -glue=MM       glue flaps and tabs this wide, default 0");
  lines.push_back("  -gap=MM        gap between turns, default a hundredth of the height");
  lines.push_back("  -nooverview    no overview of the pieces on the pages");
  lines.push_back("  -maxpages=N    a template may take up to N pages (default 1000, at most 100000)");
  lines.push_back(
      "  -image=FILE    a PNG or JPEG picture printed on every piece, wound whole round the cone");
  lines.push_back(
      "  -image-fit=FIT stretch (default): the picture once round; tile: repeated at its own shape");
  lines.push_back("  -noviewer      write the file and end, without the window");
  lines.push_back(
      "An outputfile ending in .pdf, .svg or .dxf is written in that format, any other as PostScript.");
  lines.push_back("pelvanor -h, -help or --help prints this text; pelvanor --version prints the version.");
}

} // namespace

CommandLineRun ReadCommandLine(int argc, const char* const* argv)
{
  CommandLineRun run;
  if (argc <= 5) {
    AddUsage(argc > 0 ? argv[0] : "pelvanor", run.lines);
    // The defaults then, but a script that said -noviewer still gets no window.
    for (int i = 1; i < argc; ++i)
      run.noviewer = run.noviewer || std::strcmp(argv[i], "-noviewer") == 0;
    return run;
  }
  StripShape& strip = run.design.strip;
  strip.r1 = ReadNumber(argv[1], run.lines) / (2 * kPi);
  strip.r2 = ReadNumber(argv[2], run.lines) / (2 * kPi);
  strip.h = ReadNumber(argv[3], run.lines);
  strip.cut_angle = ReadNumber(argv[4], run.lines) / 180 * kPi;
  // The one angle that has always meant the ring rather than a strip.
  if (strip.cut_angle == -1)
    strip.mode = StripMode::kRing;
  run.design.path = argv[5];
  for (int i = 6; i < argc; ++i) {
    std::string error;
    if (std::strcmp(argv[i], "-equidistant") == 0)
      strip.equidistant = true;
    else if (!ReadOption(argv[i], run.design, run.noviewer, error))
      run.lines.push_back(Line("[WARNING] Unknown command: ", argv[i]));
    if (!error.empty()) {
      run.lines.push_back("[ERROR] " + error);
      run.refused = true;
    } else if (const std::string reading = OptionReading(argv[i]); !reading.empty()) {
      run.lines.push_back(reading);
    }
  }
  // The margin is judged against the paper, whichever came first.
  if (!run.refused) {
    const SheetProblem problem = SheetOptionsProblem(run.design.sheet);
    if (problem) {
      run.lines.push_back("[ERROR] " + ProblemWords(problem, run.design.sheet));
      run.refused = true;
    }
  }
  return run;
}

bool AnswerAlone(int argc, const char* const* argv, ConsoleLines& lines)
{
  if (argc != 2)
    return false;
  const std::string only = argv[1];
  if (only == "-h" || only == "-help" || only == "--help") {
    AddUsage(argv[0], lines);
    AddOptions(lines);
    return true;
  }
  if (only == "--version") {
    lines.push_back(Line("pelvanor ", PELVANOR_VERSION));
    return true;
  }
  return false;
}
